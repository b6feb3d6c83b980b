// Region assembly: the regions of each window's chosen threshold, cut to the
// window, joined across window borders within MAX_GAP, each reported once.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fixtures.h"
#include "row_regions.h"
#include "scoring_fixtures.h"

namespace {

typedef std::vector<std::pair<int, int>> Regions;

// A tracker holding `regions` in position order, built here so the test does
// not lean on the signal scan.
ActThresh trackerOf(const Regions& regions)
{
    ActThresh at = (ActThresh)safe_malloc(sizeof(struct actThresh));
    at->nps = at->size = (int)regions.size();
    at->ps = (Peak*)safe_malloc((regions.size() + 1) * sizeof(Peak));
    for (size_t k = 0; k < regions.size(); k++) {
        at->ps[k] = (Peak)safe_malloc(sizeof(struct peakRecord));
        at->ps[k]->start = regions[k].first;
        at->ps[k]->stop = regions[k].second;
    }
    at->pp = 0;
    at->flag = at->stop = at->w = 0;
    return at;
}

void releaseTracker(ActThresh at)
{
    for (int k = 0; k < at->nps; k++) free(at->ps[k]);
    free(at->ps);
    free(at);
}

struct Case {
    std::string name;
    int max_gap;
    std::vector<Regions> trackers;
    std::vector<std::pair<int, int>> calls; // (window, tracker) in window order
    Regions reported;
};

// Windows of 1000 positions.
const std::vector<Case> CASES = {
    {"first region of a chromosome, at 0", 10, {{{0, 10}}}, {{0, 0}}, {{0, 10}}},
    {"across a border, one threshold", 10, {{{900, 1200}}}, {{0, 0}, {1, 0}}, {{900, 1200}}},
    {"across a border with no gap allowed", 0, {{{900, 1200}}}, {{0, 0}, {1, 0}}, {{900, 999}, {1000, 1200}}},
    // window 0 chose threshold 0, window 1 threshold 1, whose region began in window 0
    {"cut at the window that chose it", 10, {{{100, 200}}, {{800, 1300}}}, {{0, 0}, {1, 1}},
     {{100, 200}, {1000, 1300}}},
    {"cut where the next window chose another", 10, {{{900, 1500}}, {}}, {{0, 0}, {1, 1}}, {{900, 999}}},
    {"regions in windows of other thresholds", 10, {{{100, 200}, {1500, 1600}, {2100, 2200}}, {}},
     {{0, 0}, {1, 1}, {2, 0}}, {{100, 200}, {2100, 2200}}},
    // window 1 makes no call: the pieces in windows 0 and 2 are 1001 apart
    {"window without a call", 10, {{{500, 2500}}}, {{0, 0}, {2, 0}}, {{500, 999}, {2000, 2500}}},
    {"window without a call, gap allowed", 1001, {{{500, 2500}}}, {{0, 0}, {2, 0}}, {{500, 2500}}},
    {"gap of exactly MAX_GAP joins", 10, {{{900, 999}}, {{1009, 1100}}}, {{0, 0}, {1, 1}}, {{900, 1100}}},
    {"gap of MAX_GAP + 1 does not", 10, {{{900, 999}}, {{1010, 1100}}}, {{0, 0}, {1, 1}}, {{900, 999}, {1010, 1100}}},
    {"three regions in one window", 10, {{{100, 200}, {1100, 1200}, {1300, 1400}, {1500, 1600}}}, {{0, 0}, {1, 0}},
     {{100, 200}, {1100, 1200}, {1300, 1400}, {1500, 1600}}},
    // the pending region waits through windows whose tracker has nothing there
    {"pending through empty windows", 10, {{{100, 200}}, {}, {{3500, 3600}}}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}},
     {{100, 200}, {3500, 3600}}},
};

Regions reportedIn(FILE* out)
{
    rewind(out);
    std::istringstream lines(restOf(out));
    Regions regions;
    std::string cname;
    int start, stop;
    std::string rest;
    while (lines >> cname >> start >> stop && std::getline(lines, rest)) regions.push_back({start, stop});
    return regions;
}

// Both of the runner's sinks: the engine's pipeline scores each region into
// its results, the call keeps its extent; both must take the same regions.
TEST(RegionAssembly, RegionsAreCutJoinedAndReportedOnce)
{
    setTestConfig();
    W_SIZE = 1000;
    Caches caches;
    char cname[] = "chr1";
    for (const Case& c : CASES) {
        MAX_GAP = c.max_gap;
        MAX_THRESH = MIN_THRESH + (int)c.trackers.size() - 1;  // tracker t is threshold MIN_THRESH + t
        deriveConfig();
        std::vector<ActThresh> scored, extents;
        for (const Regions& regions : c.trackers) {
            scored.push_back(trackerOf(regions));
            extents.push_back(trackerOf(regions));
        }
        Starts sample = startsOf({});
        Starts control = startsOf({});
        Data data = newData();
        FILE* out = tmpfile();
        ScoreRegions scoring = {out, sample, control, data, caches.pCache, caches.factCache, 1, caches.max_fact,
                                caches.max_exp, cname};
        RowRegions<ScoreRegions> scored_row(scored.data(), scoring);
        RegionExtents kept;
        RowRegions<RegionExtents> extents_row(extents.data(), kept);
        for (auto [wi, t] : c.calls) {
            scored_row.window(wi, MIN_THRESH + t);
            extents_row.window(wi, MIN_THRESH + t);
        }
        scored_row.finish();  // the chromosome's end
        extents_row.finish();
        EXPECT_EQ(reportedIn(out), c.reported) << c.name;
        EXPECT_EQ(data->nps, (int)c.reported.size()) << c.name;
        Regions taken;
        for (const RegionExtents::Extent& r : kept.regions) taken.push_back({r.start, r.stop});
        EXPECT_EQ(taken, c.reported) << c.name;
        for (ActThresh at : scored) {
            EXPECT_GE(at->pp, 0) << c.name;
            releaseTracker(at);
        }
        for (ActThresh at : extents) releaseTracker(at);
        fclose(out);
        freeData(data);
        releaseStarts(sample);
        releaseStarts(control);
    }
}

} // namespace
