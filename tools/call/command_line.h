// The command line as words: `--option=value` taken as `--option value`, and
// the words joined back into a line a shell runs as it was given.
#ifndef BRENVIK_CALL_COMMAND_LINE_H
#define BRENVIK_CALL_COMMAND_LINE_H

#include <set>
#include <string>
#include <vector>

// argv[1 ..] with each "--option=value" split in two; an option of `flags`
// given a value is refused (CallError), as it takes none.
std::vector<std::string> splitInlineValues(int argc, char** argv, const std::set<std::string>& flags);

// `word` as a shell reads it back: unchanged when it holds only characters
// no shell treats specially, otherwise in single quotes.
std::string shellQuoted(const std::string& word);

// argv[0 .. argc - 1], each word shell-quoted, joined by spaces.
std::string commandLine(int argc, char** argv);

#endif
