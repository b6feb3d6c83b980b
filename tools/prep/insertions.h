// ATAC-seq reads as the Tn5 insertions they mark: each read's 5' end, or
// each end of a paired fragment, shifted to the middle of the 9-bp
// duplication Tn5 leaves (+4 on the forward strand, -5 on the reverse).
// Each insertion becomes a pseudo-read whose fragment is a window of
// `window` bases centred on it, so the pileup is the insertion density
// smoothed at that scale.
#ifndef BRENVIK_PREP_INSERTIONS_H
#define BRENVIK_PREP_INSERTIONS_H

#include <cstdint>

constexpr int TN5_FORWARD_SHIFT = 4, TN5_REVERSE_SHIFT = 5;

// The insertion site of a read of [pos, pos + span) on its strand.
inline int64_t insertionSite(int64_t pos, int64_t span, bool reverse)
{
    return reverse ? pos + span - 1 - TN5_REVERSE_SHIFT : pos + TN5_FORWARD_SHIFT;
}

// The 5' base of the one-base pseudo-read whose fragment of `window` bases
// is centred on `site`: a forward read starts the window, a reverse one ends it.
inline int64_t windowFivePrime(int64_t site, int window, bool reverse)
{
    return reverse ? site + (window - window / 2) - 1 : site - window / 2;
}

#endif
