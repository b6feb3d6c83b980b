// The command line's words joined back into a line a shell runs as it was
// given.
#ifndef BRENVIK_CALL_COMMAND_LINE_H
#define BRENVIK_CALL_COMMAND_LINE_H

#include <string>

// `word` as a shell reads it back: unchanged when it holds only characters
// no shell treats specially, otherwise in single quotes.
std::string shellQuoted(const std::string& word);

// argv[0 .. argc - 1], each word shell-quoted, joined by spaces.
std::string commandLine(int argc, char** argv);

#endif
