// The ChIP signal track: read coverage with every read extended to the
// fragment length, written as change points ("chrN position height"), one
// line wherever the height changes, the height holding up to the next line.
#ifndef BRENVIK_PREP_COVERAGE_H
#define BRENVIK_PREP_COVERAGE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The change points of the coverage of fragments [start, start +
// fragment_length) over the sorted `starts`, cut to [0, size): change(at,
// height) in position order, wherever the height changes.
template <typename Change>
void forEachSignalChange(const std::vector<int32_t>& starts, int fragment_length, int64_t size, Change change)
{
    // Fragments ending before the chromosome or starting past its end cover
    // none of it.
    size_t first = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), -fragment_length) - starts.begin());
    size_t n = static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), size) - starts.begin());
    // All fragments have one length, so their ends come in the order of their
    // starts: two sorted event streams merged in one pass.
    int64_t height = 0;
    size_t i = first, j = first;
    while (j < n) {
        int64_t up = i < n ? std::max<int64_t>(starts[i], 0) : INT64_MAX;
        int64_t down = std::min<int64_t>(int64_t{starts[j]} + fragment_length, size);
        int64_t at = std::min(up, down);
        int64_t before = height;
        for (; i < n && std::max<int64_t>(starts[i], 0) == at; i++) height++;
        for (; j < n && std::min<int64_t>(int64_t{starts[j]} + fragment_length, size) == at; j++) height--;
        if (height != before) change(at, height);
    }
}

// The change points of the coverage of fragments of their own lengths,
// [starts[i], ends[i]), over the ascending `starts` and `ends`, cut to
// [0, size): the height rises at every start and falls at every end whatever
// fragment either belongs to, so the two come sorted apart.
template <typename Change>
void forEachCoverageChange(const std::vector<int32_t>& starts, const std::vector<int32_t>& ends, int64_t size,
                           Change change)
{
    auto clip = [size](int32_t at) { return std::min<int64_t>(std::max<int32_t>(at, 0), size); };
    int64_t height = 0;
    size_t i = 0, j = 0;
    while (j < ends.size()) {
        int64_t at = std::min(i < starts.size() ? clip(starts[i]) : INT64_MAX, clip(ends[j]));
        int64_t before = height;
        for (; i < starts.size() && clip(starts[i]) == at; i++) height++;
        for (; j < ends.size() && clip(ends[j]) == at; j++) height--;
        if (height != before) change(at, height);
    }
}

// The same written as the signal track's lines.  Sorts `starts`.  Gives the
// number of lines written.
int64_t writeSignal(FILE* out, const std::string& cname, std::vector<int32_t>& starts, int fragment_length,
                    int64_t size);

// Fragments of their own lengths written as the signal track's lines
// (forEachCoverageChange).  Sorts both.
int64_t writeCoverage(FILE* out, const std::string& cname, std::vector<int32_t>& starts, std::vector<int32_t>& ends,
                      int64_t size);

#endif
