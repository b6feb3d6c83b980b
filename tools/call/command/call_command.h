// `brenvik call` and `brenvik describe` from the command line: the options
// parsed, the run, and what goes to which stream.
#ifndef BRENVIK_CALL_CALL_COMMAND_H
#define BRENVIK_CALL_CALL_COMMAND_H

#include <string>

// argv[0] is "call"; `line` is the whole command line as the user gave it.
// Returns the exit status.
int callCommand(int argc, char** argv, const std::string& line);
// argv[0] is "describe": the names other tools must agree with, or with
// --settings the settings table.
int describeCommand(int argc, char** argv);

#endif
