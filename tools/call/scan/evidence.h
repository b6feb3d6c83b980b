// What the product statistic needs of one candidate region, counted on a
// contig's capped reads: the ChIP fragments over it by strand, the control
// around it at several widths, and the summit of the ChIP fragment pileup.
#ifndef BRENVIK_CALL_EVIDENCE_H
#define BRENVIK_CALL_EVIDENCE_H

#include <cstdint>
#include <vector>

#include "contig_reads.h"
#include "contig_scan.h"

// Half-widths by which the control window is widened around a region; the
// densest of them (scaled to the region) is its local background.
extern const int CONTROL_WIDENINGS[4];

struct Evidence {
    int contig = 0;        // index in the run's contig list
    int start = 0, stop = 0;  // 0-based, inclusive: the region counted
    int peak_start = 0, peak_stop = 0;  // the extent reported, within it (where its pileup holds)
    int64_t chip = 0, forward = 0, reverse = 0;  // capped fragments over the region
    int64_t piled = 0;       // most starts of the larger strand within an eighth of a fragment length
    int64_t copies = 0;      // most starts of the larger strand at one position
    int64_t span = 0;        // positions a fragment start can take and still overlap
    double control = 0;      // densest widened control count, scaled to `span`
    int summit = 0;          // the position reported
    int64_t summit_height = 0;  // the pileup's highest point
    double summit_control = 0;  // the same local control, scaled to one fragment length
};

// More than half its fragments start on one base: copies of one fragment
// piled up, not enrichment (the test for fragments without a strand to split).
inline bool mostlyCopiesOfOne(const Evidence& e) { return 2 * e.copies > e.chip; }

// The densest control over the fragment-start span [first, last] widened by
// each half-width (cut at the contig's ends), scaled to the span's length.
double localControl(const ContigReads& control, int64_t first, int64_t last, int64_t contig_length, int L);

// The summit test counts the pileup's highest point, with the local control
// there; `smoothed_summit` reports the summit where summit_place.h puts it,
// else at that point.
Evidence measureRegion(const Region& region, const ContigReads& chip, const ContigReads& control,
                       int64_t contig_length, int fragment_length, bool smoothed_summit = false);

// The parts of `region` inside the sorted, disjoint [start, end) intervals
// of `mappable`, in order.
std::vector<Region> mappableParts(const Region& region, const std::vector<std::pair<int64_t, int64_t>>& mappable);

// A candidate as it may be called where a mappable set was given: its
// mappable part with the highest summit (the first of equal ones), measured
// as a region of its own; false when no base of it is mappable.
bool measureMappable(const Region& region, const std::vector<std::pair<int64_t, int64_t>>& mappable,
                     const ContigReads& chip, const ContigReads& control, int64_t contig_length, int fragment_length,
                     Evidence& best, bool smoothed_summit = false);

#endif
