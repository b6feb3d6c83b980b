// A prepared run directory read back by the engine's own readers: fragment
// starts of reads of any length, the signal track's regions, the windows'
// mappable fractions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "brenvik.h"
#include "fixtures.h"
#include "prep.h"

namespace {

const int SIZE = 10500;  // eleven windows of 1000, the last one half full
const int W = 1000;

struct Read {
    int start, length;
    bool reverse;
};

// Lengths either side of the 98 characters the engine takes of a sequence,
// reverse reads near the start (their fragments begin before it) and reads
// near the end.
std::vector<Read> readTable()
{
    std::vector<Read> reads;
    int at = 0;
    for (int length : {25, 36, 50, 97, 98, 99, 100, 101, 150, 250, 300})
        for (bool reverse : {false, true}) {
            reads.push_back(Read{at, length, reverse});
            reads.push_back(Read{SIZE - 1 - at - length, length, reverse});
            at += 211;
        }
    return reads;
}

std::string bedOf(const std::vector<Read>& reads)
{
    std::string text;
    for (const Read& r : reads)
        text += "chr1\t" + std::to_string(r.start) + "\t" + std::to_string(r.start + r.length) + "\t.\t0\t" +
                (r.reverse ? "-" : "+") + "\n";
    return text;
}

// The fragment start each read stands for: its first base when forward; when
// reverse, the base that puts the fragment's end on the read's last base.
std::vector<int> expectedStarts(const std::vector<Read>& reads, int fragment_length)
{
    std::vector<int> starts;
    for (const Read& r : reads) starts.push_back(r.reverse ? r.start + r.length - fragment_length : r.start);
    std::sort(starts.begin(), starts.end());
    return starts;
}

// Maximal stretches of bases covered by at least `t` fragments.
std::vector<std::pair<int, int>> stretchesAtOrAbove(const std::vector<int>& starts, int fragment_length, int t)
{
    std::vector<int> height(SIZE + 1, 0);
    for (int s : starts)
        for (int x = std::max(s, 0); x < std::min(s + fragment_length, SIZE); x++) height[static_cast<size_t>(x)]++;
    std::vector<std::pair<int, int>> stretches;
    for (int x = 0; x < SIZE; x++) {
        if (height[static_cast<size_t>(x)] < t) continue;
        int from = x;
        while (x + 1 < SIZE && height[static_cast<size_t>(x + 1)] >= t) x++;
        stretches.emplace_back(from, x);
    }
    return stretches;
}

void configureEngine(int fragment_length)
{
    MIN_CNUM = 1;
    MAX_CNUM = 2;
    N_CHRS = 2;
    W_SIZE = W;
    W_PER_C = (SIZE + W - 1) / W;
    READ_LENGTH = fragment_length;
    MIN_THRESH = 1;
    MAX_THRESH = 3;
    N_THRESHES = 3;
    MAX_GAP = 0;
}

FILE* openOrFail(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) throw std::runtime_error("cannot open " + path);
    return f;
}

std::vector<int> listOf(Starts s) { return std::vector<int>(s->ps, s->ps + s->nps); }

class ThroughEngine : public ::testing::TestWithParam<int> {
protected:
    TempDir tmp;
    std::vector<Read> reads = readTable();
    std::string run;

    void SetUp() override
    {
        writeText(tmp.path("g.sizes"), "chr1\t" + std::to_string(SIZE) + "\nchr2\t300\n");
        writeText(tmp.path("chip.bed"), bedOf(reads));
        writeText(tmp.path("control.bed"), bedOf(reads));
        PrepOptions o;
        o.chip = tmp.path("chip.bed");
        o.control = tmp.path("control.bed");
        o.outdir = run = tmp.path("run");
        o.chrom_sizes = tmp.path("g.sizes");
        o.fragment_length = GetParam();
        o.window_size = W;
        FILE* log = std::tmpfile();
        runPrep(o, log);
        std::fclose(log);
        configureEngine(GetParam());
    }
};

TEST_P(ThroughEngine, ReadersFindTheFragmentStartOfEveryRead)
{
    Window** wa = newWA();
    Starts sample = newStarts(), control = newStarts();
    FILE* in = openOrFail(run + "/chip/chr1.txt");
    getNreadsStarts(in, wa[0], sample);
    std::fclose(in);
    in = openOrFail(run + "/control/chr1.txt");
    getStarts(in, control);
    std::fclose(in);

    std::vector<int> expected = expectedStarts(reads, GetParam());
    EXPECT_EQ(listOf(sample), expected);
    EXPECT_EQ(listOf(control), expected);
    int counted = 0;
    for (int wi = 0; wi < W_PER_C; wi++) counted += getWNReads(wa[0][wi]);
    EXPECT_EQ(counted, static_cast<int>(reads.size()));
    freeStarts(sample);
    freeStarts(control);
    freeWA(wa);
}

TEST_P(ThroughEngine, SignalScanFindsTheCoverageStretches)
{
    Window** wa = newWA();
    ActThresh* ata = newActThreshArray();
    FILE* in = openOrFail(run + "/signal/chr1.sgr");
    getActCounts(in, wa[0], ata);
    std::fclose(in);
    for (int t = MIN_THRESH; t <= MAX_THRESH; t++) {
        SCOPED_TRACE(t);
        ActThresh at = ata[t - MIN_THRESH];
        std::vector<std::pair<int, int>> regions;
        for (int k = 0; k < at->nps; k++) regions.emplace_back(at->ps[k]->start, at->ps[k]->stop);
        EXPECT_EQ(regions, stretchesAtOrAbove(expectedStarts(reads, GetParam()), GetParam(), t));
    }
    freeActThreshArray(ata);
    freeCounts(wa[0]);
    freeWA(wa);
}

TEST_P(ThroughEngine, MappabilityGivesEveryWindowItsFraction)
{
    Window** wa = newWA();
    FILE* in = openOrFail(run + "/mappability.txt");
    getMapFracts(in, wa);
    std::fclose(in);
    for (int wi = 0; wi < W_PER_C; wi++) {
        double bases = std::min(SIZE - wi * W, W);
        EXPECT_DOUBLE_EQ(getWMapFract(wa[0][wi]), bases / W) << wi;
    }
    EXPECT_DOUBLE_EQ(getWMapFract(wa[1][0]), 300.0 / W);
    EXPECT_DOUBLE_EQ(getWMapFract(wa[1][1]), 0.0);
    freeWA(wa);
}

// Fragments longer and shorter than most reads.
INSTANTIATE_TEST_SUITE_P(FragmentLengths, ThroughEngine, ::testing::Values(200, 60));

}  // namespace
