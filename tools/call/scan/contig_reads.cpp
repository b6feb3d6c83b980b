/*
 * Turns a contig's 5' ends into ascending fragment starts, per strand and merged, with repeated
 * starts capped. The order of steps matters: reverse ends are shifted first, the uncapped list is
 * merged next, and only then is each strand cut.
 */
#include "contig_reads.h"

#include <algorithm>

#include "assay.h"
#include "scan.h"

int positionCap(int64_t duplicate_fragments, int max_duplicates)
{
    return duplicate_fragments >= 0 ? ALL_DUPLICATES : max_duplicates;
}

int64_t capDuplicates(std::vector<int32_t>& sorted, int cap)
{
    // Compacts in place: `out` never passes `i`, so sorted[i - 1] still holds its original value
    // when compared. With a cap of 2, {5, 5, 5, 8} becomes {5, 5, 8} and 1 is returned.
    size_t out = 0, run = 0;
    for (size_t i = 0; i < sorted.size(); i++) {
        run = (i > 0 && sorted[i] == sorted[i - 1]) ? run + 1 : 1;
        if (run <= static_cast<size_t>(cap)) sorted[out++] = sorted[i];
    }
    int64_t removed = static_cast<int64_t>(sorted.size() - out);
    sorted.resize(out);
    return removed;
}

int64_t ContigReads::overlapping(const std::vector<int32_t>& starts, int64_t start, int64_t stop, int L) const
{
    // A fragment starting at s covers s to s + L - 1, so for [1000, 1200] and L = 200 the starts
    // 801 to 1200 count.
    auto first = std::lower_bound(starts.begin(), starts.end(), start - L + 1);
    auto last = std::upper_bound(first, starts.end(), stop);
    return last - first;
}

ContigReads contigReads(StrandEnds ends, int fragment_length, int max_duplicates, std::vector<int32_t>* uncapped)
{
    ContigReads reads;
    reads.forward = std::move(ends.forward);
    reads.reverse = std::move(ends.reverse);
    for (int32_t& r : reads.reverse) r = fragmentStart('R', r, "N", fragment_length);
    reads.read = static_cast<int64_t>(reads.forward.size() + reads.reverse.size());
    if (uncapped != nullptr) {
        uncapped->resize(reads.forward.size() + reads.reverse.size());
        std::merge(reads.forward.begin(), reads.forward.end(), reads.reverse.begin(), reads.reverse.end(),
                   uncapped->begin());
    }
    // The strands are capped apart, so with a cap of 1 `all` can still hold a position twice.
    for (auto* strand : {&reads.forward, &reads.reverse}) {
        reads.capped_away += capDuplicates(*strand, max_duplicates);
        strand->shrink_to_fit();  // a job holds the contig's reads throughout: not twice their room
    }
    reads.all.resize(reads.forward.size() + reads.reverse.size());
    std::merge(reads.forward.begin(), reads.forward.end(), reads.reverse.begin(), reads.reverse.end(),
               reads.all.begin());
    return reads;
}
