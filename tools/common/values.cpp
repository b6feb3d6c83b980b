/*
 * Escapes text to fit on one line, reverses that, and prints doubles in their shortest exact form.
 */
#include "values.h"

#include <charconv>

std::string escapedValue(const std::string& value)
{
    std::string out;
    for (char c : value) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::string unescapedValue(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); i++) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        char c = value[++i];
        // Any other escaped character stands for itself, which turns a doubled backslash into one.
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::string shortestNumber(double value)
{
    // Ample room: a long case such as -1.7976931348623157e+308 takes 24 characters.
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("nan");
}
