// Candidate regions of one contig from the engine's own machinery: its read
// readers, the signal scan over every threshold, the window simulation with
// the threshold it chooses, and the region assembly.  The pipeline sets the
// engine's configuration block for the contig and owns a one-row window
// array; the engine's operations run unchanged.
#ifndef BRENVIK_CALL_CONTIG_SCAN_H
#define BRENVIK_CALL_CONTIG_SCAN_H

#include <string>
#include <vector>

#include "run_contigs.h"

struct ScanSettings {
    int n_sims = 100;
    double min_fdr = 0.005;  // the simulated FDR a window's threshold must reach
    int max_gap = 200;
    int min_thresh = 2;
    int max_count = 3;
    int bin_size = 100000;
    int bin_size_mito = 1000;
    int extended_region_size = 1000;
    int max_reg_ext = 1000;
    int threads = 1;  // of the window simulation; the regions do not depend on it
};

struct Region {
    int start, stop;  // 0-based, inclusive
};

struct ContigScan {
    std::vector<Region> regions;  // position order
    long double slope = 0;        // the engine's control regression on this contig
    bool slope_usable = true;
    int windows_with_reads = 0;
    int windows_threshold_fallback = 0;  // the simulation's own rule found none
    int highest_signal = 0;
};

// `library_ratio` replaces a slope that is not positive.
ContigScan scanContig(const RunContig& contig, int window_size, int fragment_length, long double library_ratio,
                      const ScanSettings& settings);

#endif
