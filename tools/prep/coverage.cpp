/*
 * Writes one contig's coverage as a line per change of height and returns the number of lines. The
 * input is sorted in place first, as the merges in the header need ascending order.
 */
#include "coverage.h"

#include <algorithm>

#include "radix_sort.h"
#include "text.h"

int64_t writeSignal(FILE* out, const std::string& cname, std::vector<int32_t>& starts, int fragment_length,
                    int64_t size)
{
    if (!std::is_sorted(starts.begin(), starts.end())) radix::sortInts(starts);
    LineBuffer text(out);
    int64_t lines = 0;
    forEachSignalChange(starts, fragment_length, size, [&](int64_t at, int64_t height) {
        putLine(text, cname, at, height);
        lines++;
    });
    return lines;
}

int64_t writeCoverage(FILE* out, const std::string& cname, std::vector<int32_t>& starts, std::vector<int32_t>& ends,
                      int64_t size)
{
    // Sorting the two apart breaks up the pairs, which is harmless: [10, 50) and [20, 30) give
    // ends 30 and 50 and the same heights.
    for (std::vector<int32_t>* v : {&starts, &ends})
        if (!std::is_sorted(v->begin(), v->end())) radix::sortInts(*v);
    LineBuffer text(out);
    int64_t lines = 0;
    forEachCoverageChange(starts, ends, size, [&](int64_t at, int64_t height) {
        putLine(text, cname, at, height);
        lines++;
    });
    return lines;
}
