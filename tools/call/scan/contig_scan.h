// Candidate regions of one contig from the engine's own machinery: its read
// lists and window counts, the signal scan over every threshold, and the
// region assembly at each window's threshold, filled from the contig's reads
// in memory.  The pipeline sets the engine's configuration block for the
// contig and owns a one-row window array; the engine's operations run
// unchanged.
#ifndef BRENVIK_CALL_CONTIG_SCAN_H
#define BRENVIK_CALL_CONTIG_SCAN_H

#include <string>
#include <vector>

#include "contig_reads.h"
#include "coverage.h"
#include "held_fragments.h"
#include "row_inputs.h"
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
    bool slope_usable = true;     // positive; otherwise the library-size ratio scales its control
    int windows_with_reads = 0;
    int highest_signal = 0;
};

// A window's threshold: the lowest in [lowest, highest] above its background,
// the mean fragment coverage of its reads over its mappable bases and three
// standard deviations of it (Poisson).  Below it random reads alone cover a
// window's bases in long runs.
int backgroundThreshold(int reads, double mappable, int fragment_length, int lowest, int highest);

// A contig's reads as one job holds them, taken once: capped for the
// product statistic, every fragment start for the engine, and the ChIP's
// signal track.
struct EngineInputs {
    std::vector<int32_t> chip_starts, control_starts;  // uncapped, ascending
    // The signal is made as it is scanned (never held): from chip_starts,
    // or from the pairs of their own lengths when the contig has any.
    FragmentBounds pairs;
    bool signal_of_pairs = false;
    int fragment_length = 0;
    int64_t length = 0;

    // Each change point of the ChIP's signal, in position order.
    template <typename Step>
    void forEachSignalStep(Step step) const
    {
        auto change = [&](int64_t at, int64_t height) { step(static_cast<int>(at), static_cast<int>(height)); };
        // A contig of a paired sample without pairs has the track of its reads, as the preparation writes it.
        if (signal_of_pairs && !pairs.ends.empty()) forEachCoverageChange(pairs.starts, pairs.ends, length, change);
        else forEachSignalChange(chip_starts, fragment_length, length, change);
    }
};
struct ContigInputs {
    ContigReads chip, control;
    EngineInputs engine;
};

// Contig `contig` of the run from the reads and pairs the preparation held;
// throws CallError when it held none.
ContigInputs loadContigInputs(const RunContigs& run, size_t contig, int max_duplicates);

// The engine's regions are taken as extents only: the call scores them its
// own way, so the slope is reported, not used.  The inputs are released as
// the engine takes them over.
ContigScan scanContig(const RunContig& contig, EngineInputs inputs, int window_size, int fragment_length,
                      const ScanSettings& settings);

#endif
