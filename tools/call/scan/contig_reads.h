// A contig's reads as the product statistic counts them: fragment starts by
// strand, each position and strand counted at most `max_duplicates` times, so
// a pile of copies of one read cannot pass for enrichment.
#ifndef BRENVIK_CALL_CONTIG_READS_H
#define BRENVIK_CALL_CONTIG_READS_H

#include <cstdint>
#include <vector>

#include "fragment_length.h"

struct ContigReads {
    std::vector<int32_t> forward, reverse;  // fragment starts, ascending, capped
    std::vector<int32_t> all;               // both strands merged
    int64_t read = 0, capped_away = 0;

    // Fragments overlapping [start, stop] on a fragment length L.
    int64_t overlapping(const std::vector<int32_t>& starts, int64_t start, int64_t stop, int L) const;
};

// A contig's reads from their 5' ends, each strand ascending (as the
// preparation held them); a reverse read's fragment starts where the engine
// puts it, a fragment length before the base after its 5' end.  With
// `uncapped`, also every read's fragment start, ascending: the list the
// engine's readers take from the read file of the same reads.
ContigReads contigReads(StrandEnds ends, int fragment_length, int max_duplicates,
                        std::vector<int32_t>* uncapped = nullptr);

// The copies per position and strand a sample's reads keep: all when the
// preparation already left out its duplicate fragments (`duplicate_fragments`
// >= 0), whose two ends a cap per end would cut once more.
int positionCap(int64_t duplicate_fragments, int max_duplicates);

// Keeps at most `cap` copies of each value of a sorted list; returns how many went.
int64_t capDuplicates(std::vector<int32_t>& sorted, int cap);

#endif
