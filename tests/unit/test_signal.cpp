// The signal track scan: candidate regions per threshold and the windows'
// per-threshold region counts, in one pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "brenvik.h"
#include "fixtures.h"
#include "row_inputs.h"
#include "stdout_capture.h"

namespace {

// Compared with the captured output as text, so rewording the scan's message fails the cases that
// expect errors.
const char* const SGR_ERROR = "Error reading SGR file. Line skipped.";

using Regions = std::vector<std::pair<int, int>>;

// Both ends of a region are inclusive: height 4 at 50 and height 1 at 60 give 50-59 at threshold
// 3. A later stretch joins the region when its start minus the previous stop is at most MAX_GAP:
// after 20-29, a start at 39 joins (39 - 29 = 10), while one at 40 opens a new region.
struct Expected {
    Regions regions;
    // Counts regions, not bases: 90-229 adds one to windows 0, 1 and 2, while 20-29 and 40-44
    // together make window 0 count 2.
    std::vector<int> counts; // windows 0..4
};

struct Case {
    const char* what;
    std::string file;
    int minThresh, maxThresh;
    // Needs one entry per threshold from minThresh to maxThresh, even where no region is expected;
    // the test stops if the length differs from N_THRESHES.
    std::vector<Expected> thresholds; // MIN_THRESH first
    // Number of messages, not of lines lost: a two-field line swallows the line after it, yet the
    // pair gives a single message.
    int errors;
};

// Gives well-formed, tab-separated lines in the order received, unsorted input included. Cases
// about malformed lines or odd white space spell out their text instead.
std::string records(const std::vector<std::pair<int, int>>& posHeight)
{
    std::string file;
    for (auto [pos, height] : posHeight) file += "chr1\t" + std::to_string(pos) + "\t" + std::to_string(height) + "\n";
    return file;
}

// MAX_GAP 10, 5 windows of 100 bases.
const Case CASES[] = {
    {"a stretch within the gap joins, a later one starts anew",
     records({{50, 4}, {60, 1}, {65, 5}, {80, 0}, {250, 6}, {260, 0}}), 3, 3,
     {{{{50, 79}, {250, 259}}, {1, 0, 1, 0, 0}}}, 0},
    {"a region is counted once in every window it spans", records({{90, 4}, {230, 0}}), 3, 3,
     {{{{90, 229}}, {1, 1, 1, 0, 0}}}, 0},
    {"a gap of exactly MAX_GAP joins", records({{20, 4}, {30, 0}, {39, 4}, {45, 0}}), 3, 3,
     {{{{20, 44}}, {1, 0, 0, 0, 0}}}, 0},
    {"one more starts a new region", records({{20, 4}, {30, 0}, {40, 4}, {45, 0}}), 3, 3,
     {{{{20, 29}, {40, 44}}, {2, 0, 0, 0, 0}}}, 0},
    {"a first record at 0 equal to the threshold", records({{0, 3}, {5, 0}}), 3, 3, {{{{0, 4}}, {1, 0, 0, 0, 0}}},
     0},
    {"open at the end: through the last position, never past the last window", records({{450, 4}, {520, 4}}), 3, 3,
     {{{{450, 520}}, {0, 0, 0, 0, 1}}}, 0},
    {"open at the end after a joined stretch: ends at the completed stretch",
     records({{150, 4}, {160, 0}, {165, 4}, {380, 4}}), 3, 3, {{{{150, 159}}, {0, 1, 0, 0, 0}}}, 0},
    {"a last region one base long ends at the last position read", records({{299, 4}, {300, 0}}), 3, 3,
     {{{{299, 300}}, {0, 0, 1, 1, 0}}}, 0},
    {"the same in the last window", records({{499, 4}, {500, 0}}), 3, 3, {{{{499, 500}}, {0, 0, 0, 0, 1}}}, 0},
    {"a threshold above every height", records({{50, 4}, {60, 1}, {250, 6}, {260, 0}}), 9, 9,
     {{{}, {0, 0, 0, 0, 0}}}, 0},
    {"empty file", "", 3, 4, {{{}, {0, 0, 0, 0, 0}}, {{}, {0, 0, 0, 0, 0}}}, 0},
    {"a fractional height is read up to the point", "chr1 50 3.7\nchr1 60 0\n", 3, 4,
     {{{{50, 59}}, {1, 0, 0, 0, 0}}, {{}, {0, 0, 0, 0, 0}}}, 0},
    {"a stop beyond the last window leaves higher thresholds untouched", records({{450, 5}, {600, 0}}), 3, 4,
     {{{{450, 599}}, {0, 0, 0, 0, 1}}, {{{450, 600}}, {0, 0, 0, 0, 1}}}, 0},
    {"thresholds are independent", records({{10, 2}, {20, 5}, {40, 3}, {150, 1}, {160, 4}, {170, 0}}), 2, 5,
     {{{{10, 149}, {160, 169}}, {1, 2, 0, 0, 0}},
      {{{20, 149}, {160, 169}}, {1, 2, 0, 0, 0}},
      {{{20, 39}, {160, 169}}, {1, 1, 0, 0, 0}},
      {{{20, 39}}, {1, 0, 0, 0, 0}}},
     0},
    {"a record past the last window starts no region", records({{520, 4}, {530, 0}, {50, 4}, {60, 0}}), 3, 3,
     {{{{50, 59}}, {1, 0, 0, 0, 0}}}, 0},
    {"a rejected line still gives the last position read", "chr1 450 4\nchr1 520", 3, 3,
     {{{{450, 520}}, {0, 0, 0, 0, 1}}}, 1},
    {"a line whose position fails gives none", "chr1 450 4\nchr1 x 5\n", 3, 3, {{{{450, 450}}, {0, 0, 0, 0, 1}}}, 1},
    {"a two-field line takes the next line down with it", "chr1 50 4\nchr1 70\nchr1 80 0\nchr1 90 0\n", 3, 3,
     {{{{50, 89}}, {1, 0, 0, 0, 0}}}, 1},
    {"blank lines, CRLF, leading blanks, no final newline", "\n  chr1 50 4\r\n\n\tchr1 60 0", 3, 3,
     {{{{50, 59}}, {1, 0, 0, 0, 0}}}, 0},
    {"white space after the last record", "chr1 50 4\nchr1 60 0\n \n", 3, 3, {{{{50, 59}}, {1, 0, 0, 0, 0}}}, 1},
    // Unsorted files with negative positions can leave a tracker's window
    // before window 0; counting resumes at window 0, never before it.
    {"a stretch ending inside the row after windows before 0",
     records({{-5000, 5}, {-4000, 0}, {-3000, 5}, {-3995, 5}, {250, 0}}), 3, 3, {{{}, {1, 1, 1, 0, 0}}}, 0},
    {"an open region at the end after windows before 0",
     records({{50, 5}, {60, 0}, {-5000, 5}, {-4000, 0}, {-3000, 5}, {-3995, 5}, {300, 5}}), 3, 3,
     {{{{50, 300}}, {2, 1, 1, 1, 0}}}, 0},
    {"positions at the 32-bit limits; the gap test wraps", records({{450, 5}, {2147483647, 0}, {-2147483647 - 1, 5}}), 3, 3,
     {{{{450, 2147483646}}, {0, 0, 0, 0, 1}}}, 0},
    {"a stop that wraps below the 32-bit range", records({{50, 5}, {-2147483647 - 1, 0}}), 3, 3,
     {{{{50, 2147483647}}, {1, 0, 0, 0, 0}}}, 0},
};

// The order matters: setTestConfig lays down the defaults that the assignments then override, and
// deriveConfig comes last because N_THRESHES follows from the two thresholds.
void setSignalConfig(int minThresh, int maxThresh)
{
    setTestConfig();
    MAX_GAP = 10;
    W_SIZE = 100;
    W_PER_C = 5;
    MIN_THRESH = minThresh;
    MAX_THRESH = maxThresh;
    deriveConfig();
}

} // namespace

// Each case runs with its own thresholds on a new row and new trackers, so nothing carries over
// from the case before. Regions are read from the trackers and counts from the windows, since one
// scan fills both.
TEST(SignalScan, RegionsAndWindowCountsPerThreshold)
{
    for (const Case& c : CASES) {
        setSignalConfig(c.minThresh, c.maxThresh);
        // Fatal rather than a plain expectation, because the loop below indexes c.thresholds up to
        // N_THRESHES.
        ASSERT_EQ((int)c.thresholds.size(), N_THRESHES) << c.what;
        Window row[5];
        for (Window& w : row) w = newWindow();
        ActThresh* ata = newActThreshArray();
        FILE* in = streamOf(c.file);
        std::string out = stdoutOf([&] { getActCounts(in, row, ata); });
        // The scan has to consume the whole stream, rejected lines and trailing white space
        // included.
        EXPECT_EQ(restOf(in), "") << c.what;
        fclose(in);
        EXPECT_EQ(out, repeated(SGR_ERROR, c.errors)) << c.what;
        for (int ti = 0; ti < N_THRESHES; ti++) {
            // getWCount takes the threshold's value, whereas the tracker array is indexed from 0;
            // with MIN_THRESH 3, index 1 stands for threshold 4.
            int thresh = MIN_THRESH + ti;
            Regions regions;
            for (int k = 0; k < ata[ti]->nps; k++) regions.push_back({ata[ti]->ps[k]->start, ata[ti]->ps[k]->stop});
            EXPECT_EQ(regions, c.thresholds[ti].regions) << c.what << ", threshold " << thresh;
            std::vector<int> counts;
            for (Window w : row) counts.push_back(getWCount(w, thresh));
            EXPECT_EQ(counts, c.thresholds[ti].counts) << c.what << ", threshold " << thresh;
            EXPECT_EQ(ata[ti]->pp, 0);
        }
        freeActThreshArray(ata);
        // Releases the count arrays and nulls the pointers but keeps the window records, which is
        // why each one still needs its own free.
        freeCounts(row);
        for (Window w : row) {
            EXPECT_EQ(w->counts, nullptr);
            free(w);
        }
    }
}

// Pins the state that the first record of a scan meets, then the growth of the region list: the
// insertion that fills the list doubles it, so the 10th gives room for 20 and the 20th room for
// 40.
TEST(SignalScan, TrackersStartOutsideWithRoomForTenRegions)
{
    setSignalConfig(3, 3);
    ActThresh at = newActThresh();
    EXPECT_EQ(at->flag, 0);
    // With MAX_GAP 10 this lies one base too far below 0 to join: a first stretch at position 0 is
    // 0 - (-11) = 11 away, so it opens a region instead of extending one that does not exist.
    EXPECT_EQ(at->stop, -11);
    EXPECT_EQ(at->w, 0);
    EXPECT_EQ(at->nps, 0);
    EXPECT_EQ(at->size, 10);
    for (int k = 1; k <= 21; k++) {
        insertPeak(at, k * 100);
        EXPECT_EQ(at->size, k < 10 ? 10 : k < 20 ? 20 : 40) << k;
    }
    for (int k = 0; k < 21; k++) {
        EXPECT_EQ(at->ps[k]->start, (k + 1) * 100);
        // A region that has been opened but not yet ended carries -1 as its stop.
        EXPECT_EQ(at->ps[k]->stop, -1);
    }
    // Thresholds 3 to 3 make N_THRESHES 1, so a one-element array is what freeActThreshArray needs
    // to release the tracker.
    ActThresh* ata = (ActThresh*)malloc(sizeof(ActThresh));
    ata[0] = at;
    freeActThreshArray(ata);
}

namespace {

// The scan done the plain way: every record through process, then each
// threshold's last region finished as the file's end finishes it.
struct PlainScan {
    // Indexed by threshold, with MIN_THRESH at 0.
    std::vector<Regions> regions;
    std::vector<std::vector<int>> counts; // [threshold][window]
};

// Feeds every record to process, which updates the trackers and windows, then closes the last
// region of each threshold by hand. Results are copied into vectors before the trackers and
// windows are released.
PlainScan scanPlainly(const std::vector<std::pair<int, int>>& posHeight)
{
    Window row[5];
    for (Window& w : row) {
        w = newWindow();
        // process is called directly here and the closing loop increments the counts itself, so
        // the arrays must exist and start at zero.
        w->counts = (int*)calloc(N_THRESHES, sizeof(int));
    }
    ActThresh* ata = newActThreshArray();
    // Stays 0 only when there are no records, and then no tracker has a region that would use it.
    int last = 0;
    for (auto [pos, height] : posHeight) {
        process(row, ata, height, pos);
        last = pos;
    }
    PlainScan plain;
    for (int ti = 0; ti < N_THRESHES; ti++) {
        ActThresh at = ata[ti];
        if (at->nps > 0) {
            Peak p = at->ps[at->nps - 1];
            // If a completed stretch ended beyond the region's start, the region ends there:
            // 150-159, reopened at 165 and still open at 380, stays 150-159. Otherwise it ends at
            // the last position read. That also covers a region one base long: 299-299 followed by
            // a record at 300 becomes 299-300.
            if (at->stop > p->start) {
                p->stop = at->stop;
            } else {
                p->stop = last;
                // Resumes after at->w, so no window is counted twice, and stays inside the row at
                // both ends. For 299-300 with window 2 already counted, last / 100 = 3 adds window
                // 3 alone; for 499-500 the upper bound is cut to 4 and nothing is added.
                for (int wi = std::max(at->w + 1, 0); wi <= std::min(last / W_SIZE, W_PER_C - 1); wi++)
                    row[wi]->counts[ti]++;
            }
        }
        Regions regions;
        for (int k = 0; k < at->nps; k++) regions.push_back({at->ps[k]->start, at->ps[k]->stop});
        plain.regions.push_back(regions);
        std::vector<int> counts;
        for (Window w : row) counts.push_back(w->counts[ti]);
        plain.counts.push_back(counts);
    }
    freeActThreshArray(ata);
    freeCounts(row);
    for (Window w : row) free(w);
    return plain;
}

} // namespace

// The scan visits only the thresholds a record can change; on any file,
// sorted or not, in range or not, it must end where the plain scan ends, and
// so must the same records handed over in memory.
TEST(SignalScan, SameResultAsProcessingEveryThresholdOfEveryRecord)
{
    // The fixed seed lets a failing round be reproduced; the messages name the round.
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; round++) {
        // The lowest threshold is 1 to 3 and the highest 3 to 7, so the range is never inverted
        // and holds one to seven thresholds.
        setSignalConfig(1 + (int)(rng() % 3), 3 + (int)(rng() % 5));
        std::vector<std::pair<int, int>> posHeight;
        int pos = (int)(rng() % 50) - 20;
        // Zero to 29 records, so some rounds scan an empty file.
        for (int n = rng() % 30; n > 0; n--) {
            switch (rng() % 10) {
            // Gives -300 to 899, reaching past both ends of the row, which covers 0 to 499.
            case 0: pos = (int)(rng() % 1200) - 300; break; // jump anywhere, backwards too
            case 1: pos = (int)rng(); break;                 // anywhere in 32 bits
            // Steps of 0 to 24 bases fall on both sides of MAX_GAP and sometimes repeat a
            // position.
            default: pos += (int)(rng() % 25);
            }
            // Heights run from -1 to 8, below the lowest possible threshold and above the highest.
            posHeight.push_back({pos, (int)(rng() % 10) - 1});
        }
        PlainScan plain = scanPlainly(posHeight);

        Window row[5];
        for (Window& w : row) w = newWindow();
        ActThresh* ata = newActThreshArray();
        FILE* in = streamOf(records(posHeight));
        getActCounts(in, row, ata);
        fclose(in);
        for (int ti = 0; ti < N_THRESHES; ti++) {
            Regions regions;
            for (int k = 0; k < ata[ti]->nps; k++) regions.push_back({ata[ti]->ps[k]->start, ata[ti]->ps[k]->stop});
            ASSERT_EQ(regions, plain.regions[ti]) << "round " << round << ", threshold index " << ti;
            std::vector<int> counts;
            for (Window w : row) counts.push_back(w->counts[ti]);
            ASSERT_EQ(counts, plain.counts[ti]) << "round " << round << ", threshold index " << ti;
        }
        freeActThreshArray(ata);
        // The window records survive this, so the same row serves the in-memory run without
        // carrying counts over from the file run.
        freeCounts(row);

        // The same records handed over in memory rather than read from a file.
        ata = newActThreshArray();
        std::vector<SignalStep> steps;
        for (auto [p, h] : posHeight) steps.push_back({p, h});
        loadSignal(row, ata, steps);
        for (int ti = 0; ti < N_THRESHES; ti++) {
            Regions regions;
            for (int k = 0; k < ata[ti]->nps; k++) regions.push_back({ata[ti]->ps[k]->start, ata[ti]->ps[k]->stop});
            ASSERT_EQ(regions, plain.regions[ti]) << "in memory, round " << round << ", threshold index " << ti;
            std::vector<int> counts;
            for (Window w : row) counts.push_back(w->counts[ti]);
            ASSERT_EQ(counts, plain.counts[ti]) << "in memory, round " << round << ", threshold index " << ti;
        }
        freeActThreshArray(ata);
        freeCounts(row);
        // Only now are both runs finished with the window records.
        for (Window w : row) free(w);
    }
}
