// Without a control the ChIP is its own background: what an input would show
// around a candidate, as far as the ChIP alone can see it.  Its fragment
// starts are counted in fixed blocks; a candidate expects the densest of
//  - its near flanks (both sides pooled), the blocks it touches left out (so
//    a peak does not raise its own background) and so are blocks holding a
//    neighbour's peak (far denser than the flank's own level and parted from
//    the candidate by plainer blocks: a site beside another is not made
//    background by it, while a wider enrichment it sits in still counts);
//  - each side's typical block over a wide flank (the median: peaks and
//    domains of a few kb barely move it, a copy-number gain of 50 kb or more
//    does, and at a gain's edge the side inside it shows its level);
// never below the genome-wide density (the call's floor).  This cannot see
// what an input corrects at the site itself: open-chromatin bias and sticky
// spots under the candidate.
#ifndef BRENVIK_CALL_SELF_BACKGROUND_H
#define BRENVIK_CALL_SELF_BACKGROUND_H

#include <cstdint>
#include <vector>

#include "contig_reads.h"
#include "evidence.h"

constexpr int SELF_BLOCK = 1000;          // bases a block counts
extern const int SELF_FLANKS[2];          // half-widths of the near flanks
constexpr int SELF_WIDE_FLANK = 50000;    // each side's reach for the typical block
constexpr double SELF_NEIGHBOUR_TAIL = 1e-3;  // a block this unlikely at the flank's level holds a peak

class SelfBackground {
public:
    SelfBackground(const ContigReads& chip, int64_t contig_length, int fragment_length);

    // The fragments expected over `length` positions by a candidate whose
    // fragment starts span [first, last].
    double expected(int64_t first, int64_t last, int64_t length) const;
    double level(int64_t first, int64_t last) const;  // the same, starts per position

    // The first base of each block a fragment start [x - L + 1, x] may fall
    // in: the expectation of a one-fragment span changes only there.
    std::vector<int64_t> changePoints() const;

    // Its levels, starts per position: the near flanks' (both half-widths)
    // and the wide flanks' on each side.
    double nearLevel(int64_t first_block, int64_t last_block, int half_width) const;
    double wideLevel(int64_t first_block, int64_t last_block) const;

private:
    std::vector<int64_t> blocks_;  // starts per block, the first from the earliest start
    int64_t origin_, contig_length_;
    int fragment_length_;

    int64_t blockOf(int64_t position) const { return (position - origin_) / SELF_BLOCK; }
    int64_t positionsIn(int64_t block) const;
};

// Replaces the control figures of `e` (measured on the ChIP's fragments) by
// the ChIP's own background over the region's span and over one fragment length.
void useFlanksAsControl(Evidence& e, const SelfBackground& background);

#endif
