// Candidate regions of one contig from the engine's own machinery: its read
// readers, the signal scan over every threshold, and the region assembly at
// each window's threshold.  The pipeline sets the engine's configuration
// block for the contig and owns a one-row window array; the engine's
// operations run unchanged.
#ifndef BRENVIK_CALL_CONTIG_SCAN_H
#define BRENVIK_CALL_CONTIG_SCAN_H

#include <string>
#include <vector>

#include "run_contigs.h"

struct ScanSettings {
    int max_gap = 200;
    int min_thresh = 2;
    int max_count = 3;
    int bin_size = 100000;
    int bin_size_mito = 1000;
    int extended_region_size = 1000;
    int max_reg_ext = 1000;
};

struct Region {
    int start, stop;  // 0-based, inclusive
};

struct ContigScan {
    std::vector<Region> regions;  // position order
    long double slope = 0;        // the engine's control regression on this contig
    bool slope_usable = true;
    int windows_with_reads = 0;
    int highest_signal = 0;
};

// A window's threshold: the lowest in [lowest, highest] above its background,
// the mean fragment coverage of its reads over its mappable bases and three
// standard deviations of it (Poisson).  Below it random reads alone cover a
// window's bases in long runs.
int backgroundThreshold(int reads, double mappable, int fragment_length, int lowest, int highest);

// `library_ratio` replaces a slope that is not positive.
ContigScan scanContig(const RunContig& contig, int window_size, int fragment_length, long double library_ratio,
                      const ScanSettings& settings);

#endif
