// A paired sample's fragments held in memory by contig, for the signal of
// their own lengths: that signal needs only the starts and the ends, each
// sorted apart, so both are packed as HeldReads packs 5' ends (a byte or two
// each) rather than held as a per-base track.
#ifndef BRENVIK_PREP_HELD_FRAGMENTS_H
#define BRENVIK_PREP_HELD_FRAGMENTS_H

#include <cstdint>
#include <utility>
#include <vector>

#include "held_reads.h"

struct FragmentBounds {
    std::vector<int32_t> starts, ends;  // each ascending
};

class HeldFragments {
public:
    explicit HeldFragments(std::vector<int64_t> contig_lengths) : held_(std::move(contig_lengths)) {}

    // The fragment [start, end) of `contig`.
    void add(size_t contig, int32_t start, int32_t end)
    {
        held_.add(contig, start, false);
        held_.add(contig, end, true);
    }
    // As HeldReads::seal: then one contig may be read or released on each thread at a time.
    void seal() { held_.seal(); }
    bool empty(size_t contig) const { return held_.reads(contig) == 0; }
    FragmentBounds bounds(size_t contig) const
    {
        StrandEnds e = held_.ends(contig);
        return {std::move(e.forward), std::move(e.reverse)};
    }
    void release(size_t contig) { held_.release(contig); }

private:
    HeldReads held_;  // starts as the forward strand, ends as the reverse
};

#endif
