// What every result file shares: lines formatted side by side and written in
// order, and the score columns.
#ifndef BRENVIK_CALL_RESULT_LINES_H
#define BRENVIK_CALL_RESULT_LINES_H

#include <cstdio>
#include <functional>
#include <string>

#include "outfile.h"
#include "significance.h"

// -log10 of a log10 value, 0 (not -0) for a p of 1.
double minusLog10(double log10_value);
// Numbers are written in full, so a reader of the files sees what was computed.
std::string number(double value);
// The BED score: min(1000, 10 x -log10 q).
int scoreColumn(const Score& s);

__attribute__((format(printf, 2, 3))) void appendf(std::string& text, const char* format, ...);

// The lines of items 0 .. n - 1, formatted side by side in chunks and
// written in order.
void writeLines(OutFile& out, size_t n, int threads, const std::function<void(std::string&, size_t)>& line);

#endif
