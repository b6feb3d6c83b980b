#include "chosen_thresholds.h"

#include <algorithm>

ChosenThresholds::ChosenThresholds(std::vector<int> thresholds)
{
    std::sort(thresholds.begin(), thresholds.end());
    thresholds.erase(std::unique(thresholds.begin(), thresholds.end()), thresholds.end());
    for (int t : thresholds) trackers_.push_back(Tracker{t, ~MAX_GAP, {}});  // a first stretch at 0 starts a region
}

// The engine's tracker of one threshold at a record that crosses it, up or down.
void ChosenThresholds::cross(Tracker& t, int pos, int height)
{
    if (height >= t.threshold) {
        if (pos - t.stop <= MAX_GAP) return;  // joins the current region
        if (!t.regions.empty()) t.regions.back().stop = t.stop;
        t.regions.push_back({pos, -1});
    } else {
        t.stop = pos - 1;
    }
}

void ChosenThresholds::step(int pos, int height)
{
    last_pos_ = pos;
    // Only the trackers between the old height's level and the new one's
    // change state; the others stay inside, or outside, untouched.
    auto reached = std::upper_bound(trackers_.begin(), trackers_.end(), height,
                                    [](int h, const Tracker& t) { return h < t.threshold; });
    const size_t level = static_cast<size_t>(reached - trackers_.begin());
    for (size_t i = std::min(level, level_); i < std::max(level, level_); i++) cross(trackers_[i], pos, height);
    level_ = level;
}

ActThresh* ChosenThresholds::engineArray()
{
    ActThresh* ata = newActThreshArray();
    for (Tracker& t : trackers_) {
        if (t.regions.empty()) continue;
        // The newest region ends with the latest stretch, or at the last
        // record when none ended after its start, as the engine ends it.
        Region& last = t.regions.back();
        last.stop = t.stop > last.start ? t.stop : last_pos_;
        ActThresh at = ata[t.threshold - MIN_THRESH];
        for (const Region& r : t.regions) {
            insertPeak(at, r.start);
            at->ps[at->nps - 1]->stop = r.stop;
        }
        t.regions = {};
    }
    return ata;
}
