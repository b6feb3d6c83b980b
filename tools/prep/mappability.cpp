/*
 * Reduces BED regions to sorted, disjoint intervals per contig, then counts for each window the
 * bases left once the blacklist is taken from the mappable set. Both sets go through normalised()
 * first, because the subtraction sweeps them in order and the counting would add overlapping bases
 * twice.
 */
#include "mappability.h"

#include <algorithm>

#include "bed.h"
#include "text.h"

Regions readRegions(const std::string& path, const Genome& genome, RegionNames* names)
{
    Regions regions(genome.size());
    BedReader in(path, genome);
    BedRecord r;
    RegionNames counted;
    while (in.next(r, false)) {
        if (r.contig >= 0) {
            regions[static_cast<size_t>(r.contig)].push_back(Interval{r.start, r.end});
            counted.on_genome++;
        } else {
            counted.elsewhere++;
            counted.others[std::string(r.name)]++;
        }
    }
    // Replaces what the caller's object held, so one object can serve for several files in turn.
    if (names != nullptr) *names = std::move(counted);
    for (size_t c = 0; c < regions.size(); c++) regions[c] = normalised(std::move(regions[c]), genome[c].length);
    return regions;
}

std::vector<Interval> normalised(std::vector<Interval> regions, int64_t size)
{
    std::sort(regions.begin(), regions.end(), [](const Interval& a, const Interval& b) { return a.start < b.start; });
    std::vector<Interval> out;
    // With size 100, [-5,10), [10,20) and [95,130) become [0,20) and [95,100); a region the cut
    // leaves empty is skipped.
    for (Interval r : regions) {
        r.start = std::max<int64_t>(r.start, 0);
        r.end = std::min(r.end, size);
        if (r.start >= r.end) continue;
        if (!out.empty() && r.start <= out.back().end) out.back().end = std::max(out.back().end, r.end);
        else out.push_back(r);
    }
    return out;
}

namespace {

// a \ b, both normalised.
std::vector<Interval> subtract(const std::vector<Interval>& a, const std::vector<Interval>& b)
{
    std::vector<Interval> out;
    // j passes only regions of b that end at or before r.start, since one reaching further may
    // also cut the next r. For a = [0,100) and b = [20,30), [90,120) the pieces are [0,20) and
    // [30,90); r.start then stands at 120, so no tail is added.
    size_t j = 0;
    for (Interval r : a) {
        while (j < b.size() && b[j].end <= r.start) j++;
        for (size_t k = j; k < b.size() && b[k].start < r.end; k++) {
            if (b[k].start > r.start) out.push_back(Interval{r.start, b[k].start});
            r.start = std::max(r.start, b[k].end);
        }
        if (r.start < r.end) out.push_back(r);
    }
    return out;
}

}  // namespace

std::vector<int64_t> mappableBases(int64_t size, int window_size, const std::vector<Interval>* mappable,
                                   const std::vector<Interval>* blacklist)
{
    // Null means the whole contig, while an empty list means that nothing is mappable.
    std::vector<Interval> kept = mappable != nullptr ? normalised(*mappable, size)
                                                     : std::vector<Interval>{Interval{0, size}};
    if (blacklist != nullptr) kept = subtract(kept, normalised(*blacklist, size));

    std::vector<int64_t> bases(static_cast<size_t>((size + window_size - 1) / window_size), 0);
    for (const Interval& r : kept) {
        // With windows of 100, [150,230) adds 50 to window 1 and 30 to window 2.
        for (int64_t w = r.start / window_size; w * window_size < r.end; w++) {
            int64_t begin = std::max(r.start, w * window_size), end = std::min(r.end, (w + 1) * window_size);
            bases[static_cast<size_t>(w)] += end - begin;
        }
    }
    return bases;
}

void writeMappability(FILE* out, const std::string& stem, const std::vector<int64_t>& bases)
{
    LineBuffer text(out);
    for (size_t w = 0; w < bases.size(); w++) putLine(text, stem, static_cast<int64_t>(w), bases[w]);
}
