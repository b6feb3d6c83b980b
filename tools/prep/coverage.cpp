#include "coverage.h"

#include <algorithm>

#include "radix_sort.h"
#include "text.h"

int64_t writeSignal(FILE* out, const std::string& cname, std::vector<int32_t>& starts, int fragment_length,
                    int64_t size)
{
    if (!std::is_sorted(starts.begin(), starts.end())) radix::sortInts(starts);
    // Fragments ending before the chromosome or starting past its end cover
    // none of it.
    size_t first = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), -fragment_length) - starts.begin());
    size_t n = static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), size) - starts.begin());

    // All fragments have one length, so their ends come in the order of their
    // starts: two sorted event streams merged in one pass.
    LineBuffer text(out);
    int64_t lines = 0, height = 0;
    size_t i = first, j = first;
    while (j < n) {
        int64_t up = i < n ? std::max<int64_t>(starts[i], 0) : INT64_MAX;
        int64_t down = std::min<int64_t>(int64_t{starts[j]} + fragment_length, size);
        int64_t at = std::min(up, down);
        int64_t before = height;
        for (; i < n && std::max<int64_t>(starts[i], 0) == at; i++) height++;
        for (; j < n && std::min<int64_t>(int64_t{starts[j]} + fragment_length, size) == at; j++) height--;
        if (height != before) {
            putLine(text, cname, at, height);
            lines++;
        }
    }
    return lines;
}

int64_t writeCoverage(FILE* out, const std::string& cname, std::vector<int32_t>& starts, std::vector<int32_t>& ends,
                      int64_t size)
{
    for (std::vector<int32_t>* v : {&starts, &ends})
        if (!std::is_sorted(v->begin(), v->end())) radix::sortInts(*v);
    auto clip = [size](int32_t at) { return std::min<int64_t>(std::max<int32_t>(at, 0), size); };
    LineBuffer text(out);
    int64_t lines = 0, height = 0;
    size_t i = 0, j = 0;
    while (j < ends.size()) {
        int64_t at = std::min(i < starts.size() ? clip(starts[i]) : INT64_MAX, clip(ends[j]));
        int64_t before = height;
        for (; i < starts.size() && clip(starts[i]) == at; i++) height++;
        for (; j < ends.size() && clip(ends[j]) == at; j++) height--;
        if (height != before) {
            putLine(text, cname, at, height);
            lines++;
        }
    }
    return lines;
}
