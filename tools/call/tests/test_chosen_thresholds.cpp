// The regions kept at the thresholds the windows chose are the ones the
// engine's own signal scan gives those thresholds, region for region.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "brenvik.h"
#include "chosen_thresholds.h"
#include "configuration.h"
#include "row_inputs.h"

namespace {

using Regions = std::vector<std::pair<int, int>>;

Regions regionsAt(ActThresh* ata, int threshold)
{
    Regions r;
    // The array starts at the lowest threshold, so with MIN_THRESH at 2 threshold 5 sits in slot
    // 3. A threshold below MIN_THRESH would index before the array.
    const ActThresh at = ata[threshold - MIN_THRESH];
    for (int k = 0; k < at->nps; k++) r.push_back({at->ps[k]->start, at->ps[k]->stop});
    return r;
}

// These are globals that the engine reads, so they have to be set before any window or threshold
// array is made.
void configure(int length)
{
    MIN_THRESH = 2;
    MAX_THRESH = 9;
    MAX_GAP = 5;
    W_SIZE = 100;
    // Rounds up so that a partly filled last window is counted: 3000 bases give 30 windows and
    // 3001 would give 31.
    W_PER_C = (length + W_SIZE - 1) / W_SIZE;
    BIN_SIZE = W_SIZE;
    MIN_CNUM = MAX_CNUM = 1;
    deriveConfiguration();
}

struct Signal {
    std::string name;
    std::vector<SignalStep> steps;
};

// A walk of heights 0..11 (past the top threshold too) whose steps lie 1 to
// 8 bases apart: gaps below, at and past MAX_GAP, one-base stretches.
std::vector<SignalStep> randomWalk(unsigned seed, int length)
{
    std::mt19937 random(seed);
    std::vector<SignalStep> steps;
    int height = 0;
    for (int pos = 0; pos < length; pos += 1 + static_cast<int>(random() % 8)) {
        // The height moves by -3 to +3 and is held within 0 to 11, so 10 + 3 becomes 11.
        int next = std::max(0, std::min(11, height + static_cast<int>(random() % 7) - 3));
        // Only real changes of height become steps. The position moves on all the same, so the
        // next step kept can lie further off.
        if (next == height) continue;
        steps.push_back({pos, height = next});
    }
    return steps;
}

std::vector<Signal> signals()
{
    // A height holds until the next step, so {10, 4}, {11, 0} is one base long, and signals that
    // end high leave a stretch open for the scan to close at the contig's end.
    return {
        {"none", {}},
        {"one stretch from 0 to the end", {{0, 5}}},
        {"one-base stretches", {{10, 4}, {11, 0}, {30, 4}, {31, 0}}},
        {"gaps of MAX_GAP and one more", {{10, 3}, {20, 0}, {26, 3}, {30, 0}, {37, 3}, {40, 0}}},
        {"ends high after a fall", {{10, 6}, {20, 1}, {40, 6}}},
        {"ends high after a join", {{10, 6}, {20, 1}, {23, 6}}},
        {"random walk 1", randomWalk(1, 3000)},
        {"random walk 2", randomWalk(2, 3000)},
        {"random walk 3", randomWalk(3, 3000)},
    };
}

TEST(ChosenThresholds, EachChosenThresholdHoldsTheEngineScansRegions)
{
    const int length = 3000;
    configure(length);
    const std::vector<int> chosen = {9, 3, 5, 3, 2};  // any order, with a repeat
    for (const Signal& signal : signals()) {
        SCOPED_TRACE(signal.name);
        Window* row = static_cast<Window*>(safe_malloc(W_PER_C * sizeof(Window)));
        for (int wi = 0; wi < W_PER_C; wi++) row[wi] = newWindow();
        ActThresh* engine = newActThreshArray();
        loadSignal(row, engine, signal.steps);

        ChosenThresholds scanned(chosen);
        for (const SignalStep& s : signal.steps) scanned.step(s.pos, s.height);
        // The result comes in the engine's own form, so `regionsAt` reads both sides the same way.
        ActThresh* kept = scanned.engineArray();
        for (int t = MIN_THRESH; t <= MAX_THRESH; t++) {
            const bool is_chosen = std::find(chosen.begin(), chosen.end(), t) != chosen.end();
            // Thresholds nobody chose (4, 6, 7 and 8 here) must be present but empty.
            EXPECT_EQ(regionsAt(kept, t), is_chosen ? regionsAt(engine, t) : Regions()) << "threshold " << t;
        }
        // Two empty lists would also agree, so the random walks must yield a fair number of
        // regions.
        if (signal.steps.size() > 100) {
            EXPECT_GT(regionsAt(kept, 5).size(), 10u);
        }
        freeActThreshArray(kept);
        freeActThreshArray(engine);
        for (int wi = 0; wi < W_PER_C; wi++) {
            // The counts go first, since their pointer is read from the window freed next.
            free(row[wi]->counts);
            free(row[wi]);
        }
        free(row);
    }
}

}  // namespace
