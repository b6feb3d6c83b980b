// Region assembly: the regions of each window's chosen threshold, cut to the
// window, joined across window borders within MAX_GAP, each reported once.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fixtures.h"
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

TEST(RegionAssembly, RegionsAreCutJoinedAndReportedOnce)
{
    setTestConfig();
    W_SIZE = 1000;
    Caches caches;
    char cname[] = "chr1";
    for (const Case& c : CASES) {
        MAX_GAP = c.max_gap;
        std::vector<ActThresh> trackers;
        for (const Regions& regions : c.trackers) trackers.push_back(trackerOf(regions));
        Starts sample = startsOf({});
        Starts control = startsOf({});
        Data data = newData();
        FILE* out = tmpfile();
        int last_start = 0, last_stop = -MAX_GAP - 1; // as a chromosome begins
        for (auto [wi, t] : c.calls)
            findPeaks(out, trackers[t], sample, control, data, caches.pCache, caches.factCache, &last_start, &last_stop,
                      wi * W_SIZE, (wi + 1) * W_SIZE - 1, 1, caches.max_fact, caches.max_exp, cname);
        if (last_stop > 0) // the chromosome's end
            fprintfTagData(out, sample, control, data, caches.pCache, caches.factCache, last_start, last_stop, 1,
                           caches.max_fact, caches.max_exp, cname);
        EXPECT_EQ(reportedIn(out), c.reported) << c.name;
        EXPECT_EQ(data->nps, (int)c.reported.size()) << c.name;
        for (ActThresh at : trackers) {
            EXPECT_GE(at->pp, 0) << c.name;
            releaseTracker(at);
        }
        fclose(out);
        freeData(data);
        releaseStarts(sample);
        releaseStarts(control);
    }
}

} // namespace
