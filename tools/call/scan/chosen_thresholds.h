// A contig's candidate regions at the thresholds its windows chose, and at no
// other.  The engine's signal scan keeps every threshold's regions and a
// count of them in every window; at deep coverage (thousands of thresholds)
// those took most of a contig job's memory, while the call reads the regions
// of a few thresholds only.  Each threshold chosen gets the regions the
// engine's scan gives it, handed over in the engine's own records, so its
// region assembly runs on them unchanged.
#ifndef BRENVIK_CALL_CHOSEN_THRESHOLDS_H
#define BRENVIK_CALL_CHOSEN_THRESHOLDS_H

#include <vector>

#include "brenvik.h"

class ChosenThresholds {
public:
    // `thresholds` in [MIN_THRESH, MAX_THRESH], any order, repeats allowed;
    // the engine's configuration (MIN_THRESH, MAX_GAP) set for the contig.
    explicit ChosenThresholds(std::vector<int> thresholds);

    // The signal's change points in position order, all within the contig:
    // the height from `pos` on.
    void step(int pos, int height);

    // After the last step: an array of every threshold, as newActThreshArray
    // gives it (freed by freeActThreshArray), the chosen ones holding their
    // regions, the others none.
    ActThresh* engineArray();

private:
    struct Region {
        int start, stop;
    };
    struct Tracker {
        int threshold;
        int stop;             // last position of the latest stretch ended
        std::vector<Region> regions;  // stop -1 while the newest is unfinished
    };
    void cross(Tracker& t, int pos, int height);

    std::vector<Tracker> trackers_;  // ascending thresholds
    size_t level_ = 0;               // trackers whose threshold the height reaches
    int last_pos_ = 0;
};

#endif
