/*
 * Joins an argument vector into one line that a shell splits back into the same words, each quoted
 * on its own: it's becomes 'it'\''s', an empty word ''.
 */
#include "command_line.h"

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
