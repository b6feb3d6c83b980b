/*
 * Turns scores and printf-style fields into text and writes the lines of a result file. writeLines
 * lets several threads format a round of lines, each chunk into its own string, and then writes
 * the strings one after another from the calling thread, which keeps the lines in item order.
 */
#include "result_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <vector>

#include "chunks.h"
#include "failure.h"
#include "values.h"

double minusLog10(double log10_value) { return log10_value == 0 ? 0 : -log10_value; }

std::string number(double value) { return shortestNumber(value); }

// Rounded down: a log10 q of -2.57 gives 25. The cap is applied before the cast, so an infinite
// value becomes 1000 instead of overflowing the int.
int scoreColumn(const Score& s) { return static_cast<int>(std::min(1000.0, std::floor(10 * minusLog10(s.log10_q)))); }

void appendf(std::string& text, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) throw CallError("cannot format a line of the results");
    // vsnprintf returns the full length without the closing zero even when it had to cut the text,
    // so a line of 512 characters no longer fits.
    if (static_cast<size_t>(n) < sizeof line) {
        text.append(line, static_cast<size_t>(n));
        return;
    }
    const size_t at = text.size();  // a long contig name: formatted again in place
    // One byte more than the text, for the zero vsnprintf writes; the last resize takes it off
    // again.
    text.resize(at + static_cast<size_t>(n) + 1);
    va_start(args, format);
    std::vsnprintf(&text[at], static_cast<size_t>(n) + 1, format, args);
    va_end(args);
    text.resize(at + static_cast<size_t>(n));
}

void writeLines(OutFile& out, size_t n, int threads, const std::function<void(std::string&, size_t)>& line)
{
    // In rounds, so a file of many lines is never held whole.
    constexpr size_t ROUND = 16384;
    for (size_t from = 0; from < n; from += ROUND) {
        const size_t m = std::min(ROUND, n - from);
        std::vector<std::string> texts(chunksOf(m, threads));
        forChunks(m, threads, [&](size_t c, size_t first, size_t last) {
            // i counts within the round, from + i within the whole file.
            for (size_t i = first; i < last; i++) line(texts[c], from + i);
        });
        for (const std::string& text : texts) std::fwrite(text.data(), 1, text.size(), out.get());
    }
}
