// Broad domains of one contig, as histone marks give them: the ChIP fragment
// centres counted in bins, each bin scored by the log-likelihood ratio of a
// modest enrichment over its local control against none, and the domains the
// maximal-scoring runs of bins.  A run goes on through a dip whose deficit
// is smaller than the evidence on either side of it (the data cannot tell
// that gap from the domain), and ends where background outweighs it, so the
// scale of a domain follows from the data, not from a set width.
#ifndef BRENVIK_CALL_BROAD_DOMAINS_H
#define BRENVIK_CALL_BROAD_DOMAINS_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "contig_reads.h"
#include "contig_scan.h"

struct DomainSettings {
    int bin = 200;              // bases per bin
    double fold = 1.4;          // the enrichment a domain's bins are scored for
    double strong_fold = 2;     // its strong sub-regions' enrichment over the domain's own
    double least_score = 6;     // natural log of the likelihood ratio a run needs
    double split_score = 25;    // and a dip inside it, for background against that fold, to end it
};

// The control around a bin, widened by these half-widths: the densest sets
// its expected count, so a copy-number gain raises it as it raises the ChIP.
extern const int DOMAIN_CONTROL_HALF_WIDTHS[2];

// With a control, the genome-wide floor of the expectation scales with the
// depth of the stretch within this half-width, as a share of the genome's:
// the higher of the two samples' shares, kept within [DOMAIN_FLOOR_SHARE, 1].
// Where both are thinner (base composition, mappability) a domain is
// measured against that depth; a control thin where the ChIP is not keeps
// the genome's floor.
extern const int DOMAIN_REGION_HALF_WIDTH;
extern const double DOMAIN_FLOOR_SHARE;

// Without a control, a bin expects the median ChIP count of the blocks within
// this half-width of it: a domain covering less than half the window barely
// moves the median, while a stretch of higher depth (base composition, a
// long gain) covering more than half raises it as it raises the domain's bins.
extern const int SELF_BACKGROUND_HALF_WIDTH;
// Blocks of at least this many bases and fragments expected genome-wide, so
// the median is of counts, not of mostly empty bins.
extern const int SELF_BLOCK_BASES;
extern const double SELF_BLOCK_FRAGMENTS;

struct Segment {
    size_t first, last;  // bins, inclusive
    double score;
};

// The maximal-scoring segments of `scores` scoring at least `least`, in
// order: every run whose sum no extension or shortening raises, disjoint.
// A score of -infinity is a barrier no segment crosses.
std::vector<Segment> maximalSegments(const std::vector<double>& scores, double least);

// The maximal segments scoring at least `least_score`, each split at a dip
// inside that scores `split_score` or more for background and is longer than
// the stretch beside it on one side: runs are linked across a dip whose
// deficit is below the evidence on either side, and that the data cannot
// tell from the domain or that is no longer than its sides.
std::vector<Segment> linkedRuns(const std::vector<double>& scores, const DomainSettings& settings);

// A run's ends pulled in to where the domain begins.  The run is found for a
// modest fold, at which background drifts down only slowly, so its ends
// wander into the background around it; scored for a fold nearer the run's
// own, background falls fast.  That `fold` is halfway in log scale from none
// to the run's mean enrichment (findDomains), so a part at half the domain's
// log-enrichment, as a weaker tail, still counts as domain.  From each end
// inwards, the end is placed after the lowest running sum met before the sum
// rises above it by the evidence a run needs: the first stretch that clearly
// holds the domain, so a hole further in is never cut away.  A fold not above
// the run's keeps it as it is; never widens it.
Segment edgesAtLevel(size_t first, size_t last, const std::vector<double>& counts,
                     const std::vector<double>& expected, double fold, const DomainSettings& settings);

struct ContigDomains {
    std::vector<Region> domains;  // position order
    std::vector<Region> strong;   // strong sub-regions of the domains, position order
};

struct DomainInput {
    int64_t length = 0;
    int fragment_length = 0;
    double library_ratio = 1;   // ChIP per control fragment
    double control_density = 0;  // control fragments per base, genome-wide: the floor of the expectation
    double chip_density = 0;     // ChIP fragments per base, genome-wide
    bool chip_as_background = false;  // no control: the ChIP's typical density around a bin is its background
    const std::vector<std::pair<int64_t, int64_t>>* blacklist = nullptr;  // [start, end), ascending; no domain crosses one
};

// The depth share above for the fragment starts [first, last] (without a
// control, 1).
double regionalDepth(const ContigReads& chip, const ContigReads& control, int64_t first, int64_t last,
                     const DomainInput& in);

ContigDomains findDomains(const ContigReads& chip, const ContigReads& control, const DomainInput& in,
                          const DomainSettings& settings);

#endif
