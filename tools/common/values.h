// Values as every key <tab> value file of ours writes them (the run
// directory's manifest, the peak table's header, brenvik describe): one line
// whatever they hold, and numbers in the shortest text that reads back exact.
#ifndef BRENVIK_COMMON_VALUES_H
#define BRENVIK_COMMON_VALUES_H

#include <string>

// Tabs, newlines, carriage returns and backslashes escaped with a backslash.
std::string escapedValue(const std::string& value);
// The value escapedValue was given; a lone backslash at the end stays.
std::string unescapedValue(const std::string& value);

// The shortest text that reads back as exactly `value` (1e-07, 0.05, 250), so
// a number written to a file loses nothing.
std::string shortestNumber(double value);

#endif
