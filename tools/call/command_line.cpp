/*
 * Converts between argument vectors and other forms of the command line: splitInlineValues
 * prepares the words for option parsing, while commandLine quotes them with shellQuoted into one
 * line for a shell.
 */
#include "command_line.h"

#include <cstring>

#include "failure.h"

std::vector<std::string> splitInlineValues(int argc, char** argv, const std::set<std::string>& flags)
{
    std::vector<std::string> words;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        // Only the first equals sign splits, so --name=a=b gives --name and a=b; a word without
        // the two dashes stays whole.
        const char* equals = std::strncmp(arg, "--", 2) == 0 ? std::strchr(arg, '=') : nullptr;
        if (equals == nullptr) {
            words.push_back(arg);
            continue;
        }
        std::string option(arg, equals);
        if (flags.count(option)) throw CallError(option + " takes no value, not '" + std::string(arg) + "'");
        words.push_back(option);
        // Pushed even when empty: --name= yields the option and an empty word.
        words.push_back(equals + 1);
    }
    return words;
}

std::string shellQuoted(const std::string& word)
{
    static const char* const PLAIN = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=.,/:@%";
    if (!word.empty() && word.find_first_not_of(PLAIN) == std::string::npos) return word;
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);  // ' ends, \' , ' resumes
    return quoted + "'";
}

std::string commandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 0; i < argc; i++) line += (i > 0 ? " " : "") + shellQuoted(argv[i]);
    return line;
}
