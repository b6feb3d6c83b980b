// The candidate regions of one row (a contig), window after window at the
// threshold each window's rule chose, joined across windows as the engine's
// region assembly joins them.  The one runner of the engine's pipeline and of
// the call: they differ in the threshold rule (the simulated one, the
// background one) and in what a completed region becomes, the Sink: scored
// into the results (ScoreRegions) or kept as its extent (RegionExtents).
#ifndef BRENVIK_DRIVER_ROW_REGIONS_H
#define BRENVIK_DRIVER_ROW_REGIONS_H

#include <vector>

#include "brenvik.h"

template <class Sink>
class RowRegions {
public:
    // `ata`: the row's signal scan.
    RowRegions(ActThresh* ata, Sink& sink) : ata_(ata), sink_(sink) {}

    // The regions of window `wi` at `thresh`, in [MIN_THRESH, MAX_THRESH]; windows in increasing order.
    void window(int wi, int thresh)
    {
        sink_.window(ata_[thresh - MIN_THRESH], &last_start_, &last_stop_, wi * W_SIZE, (wi + 1) * W_SIZE - 1);
    }
    // After the row's last window: the region still pending, if any.
    void finish()
    {
        if (last_stop_ > 0) sink_.complete(last_start_, last_stop_);
        last_stop_ = -MAX_GAP - 1;
    }

private:
    ActThresh* ata_;
    Sink& sink_;
    int last_start_ = 0;
    int last_stop_ = -MAX_GAP - 1;  // no pending region yet
};

// The engine's pipeline: each region scored, written and stored in `data`.
struct ScoreRegions {
    FILE* out;
    Starts sample_starts, control_starts;
    Data data;
    long double *p_cache, *fact_cache;
    long double scaling_factor;
    int max_fact, max_exp;
    String cname;

    void window(ActThresh at, int* last_start, int* last_stop, int w_start, int w_stop)
    {
        findPeaks(out, at, sample_starts, control_starts, data, p_cache, fact_cache, last_start, last_stop, w_start,
                  w_stop, scaling_factor, max_fact, max_exp, cname);
    }
    void complete(int start, int stop)
    {
        fprintfTagData(out, sample_starts, control_starts, data, p_cache, fact_cache, start, stop, scaling_factor,
                       max_fact, max_exp, cname);
    }
};

// Each region's extent (0-based, inclusive), unscored.
struct RegionExtents {
    struct Extent {
        int start, stop;
    };
    std::vector<Extent> regions;

    void window(ActThresh at, int* last_start, int* last_stop, int w_start, int w_stop)
    {
        assembleRegions(at, last_start, last_stop, w_start, w_stop, keep, this);
    }
    void complete(int start, int stop) { regions.push_back({start, stop}); }
    static void keep(void* extents, int start, int stop) { static_cast<RegionExtents*>(extents)->complete(start, stop); }
};

#endif
