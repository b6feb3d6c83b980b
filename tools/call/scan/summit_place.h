// Where a peak's summit is reported: the maximum of its fragments' centres
// smoothed by a tent one fragment length wide on each side (the fragment
// pileup averaged over one fragment length).  The pileup itself has a flat
// top whose ends the few outermost fragments decide, and ATAC's insertion
// windows are as wide as the open site; the tent weighs each fragment by how
// near its centre lies (a tent half or one and a half times as wide put
// ATAC's summits further from the planted centres).
#ifndef BRENVIK_CALL_SUMMIT_PLACE_H
#define BRENVIK_CALL_SUMMIT_PLACE_H

#include <cstdint>
#include <vector>

// The base of [start, stop] where the tent density, the sum over the
// fragments [s, s + L) of `starts` of max(0, L - |x - (s + L / 2)|), is
// highest; of several, the middle of their stretch when it is one of them,
// else the one nearest it (the left of two as near).  No fragment: the
// middle of [start, stop].
int smoothedSummit(const std::vector<int32_t>& starts, int start, int stop, int L);

#endif
