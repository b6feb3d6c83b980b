// Hand-made capped reads of one contig for the scoring's tests.
#ifndef BRENVIK_CALL_TESTS_READ_FIXTURES_H
#define BRENVIK_CALL_TESTS_READ_FIXTURES_H

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include "contig_reads.h"

// Fragment starts every `step` bases over [from, to), alternating strands.
inline void addEven(ContigReads& r, int from, int to, int step)
{
    for (int p = from, k = 0; p < to; p += step, k++) (k % 2 ? r.reverse : r.forward).push_back(p);
}

// Both strands sorted and merged, as the reader leaves them.
inline void finish(ContigReads& r)
{
    for (auto* s : {&r.forward, &r.reverse}) std::sort(s->begin(), s->end());
    r.all.clear();
    std::merge(r.forward.begin(), r.forward.end(), r.reverse.begin(), r.reverse.end(), std::back_inserter(r.all));
}

// Forward-strand reads at `starts`, in any order: the pileup's tests need no strand.
inline ContigReads readsOf(std::vector<int32_t> starts)
{
    std::sort(starts.begin(), starts.end());
    ContigReads r;
    r.all = starts;
    r.forward = starts;
    return r;
}

// Fragment starts clustered round a site every 1000 bases from 0: `fewest`
// to `most` a site (drawn from `seed`), spread over 3L from L before it, so
// that pileups hold tops broken by dips and tops of the same height.
inline std::vector<int32_t> clusteredStarts(unsigned seed, int sites, int fewest, int most, int L)
{
    std::mt19937 random(seed);
    std::vector<int32_t> starts;
    for (int site = 0; site < sites; site++) {
        std::uniform_int_distribution<int> n(fewest, most), spread(0, 3 * L);
        for (int k = n(random); k-- > 0;) starts.push_back(site * 1000 + spread(random) - L);
    }
    return starts;
}

#endif
