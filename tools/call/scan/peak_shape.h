// The shape of a candidate's fragment pileup: the maxima the reads support,
// where the candidate parts between two sites, and how far each part's
// pileup reaches.  The engine's regions join everything above a window's
// threshold within a gap, so close sites share a region and a region runs
// well past its site; these tell them apart and bring the extent in to the
// site's own pileup.
#ifndef BRENVIK_CALL_PEAK_SHAPE_H
#define BRENVIK_CALL_PEAK_SHAPE_H

#include <cstdint>
#include <vector>

#include "contig_scan.h"

// A stretch [first, last] of one pileup level.
struct Level {
    int64_t first, last, height;
};

// The pileup of fragments (starts ascending, each covering L bases) over
// [start, stop], as stretches of one level, every position covered once.
std::vector<Level> pileupLevels(const std::vector<int32_t>& starts, int start, int stop, int L);

// The maxima (indices into `levels`, in position order) the reads support:
// the highest, and each other whose height the dip on the way to a higher
// one would reach by chance (Poisson with the dip's height as mean, at least
// one fragment) with probability at most 10^log10_bound.
std::vector<size_t> supportedMaxima(const std::vector<Level>& levels, double log10_bound);

// One site's part of a region: the stretch whose fragments are its evidence,
// and within it the extent reported, where its pileup holds at least
// 1 / extent_divisor of its height (the assay's, assay.h).
struct Part {
    Region counted, extent;
};

// The parts of `region`: split where the pileup falls to nothing and at the
// lowest point between two supported maxima where it falls to half the lower
// one or below.
std::vector<Part> resolveRegion(const Region& region, const std::vector<int32_t>& starts, int L, int extent_divisor);

// Chance bound of a maximum that parts a region, and of one reported as a
// summit of its own (--call-summits).
constexpr double LOG10_SPLIT_BOUND = -3;
constexpr double LOG10_SUMMIT_BOUND = -2;

#endif
