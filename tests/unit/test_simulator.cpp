// The window simulation: draw for draw and value for value the same as the
// plain event-list algorithm, plus the height-profile rules on placements
// whose positions the test predicts from the seed.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "fixtures.h"
#include "random.h"
#include "reference_simulation.h"

namespace {

// The generator's next value, to see where a run left it.
int nextValue()
{
    return generator::next();
}

struct Shape {
    const char* name;
    int reads;
    double map_fract;
    int w_size;
    int read_length;
    int max_gap;
    int start, stop;
    int min_thresh, max_thresh;
    int n_sims;
};

void configure(const Shape& s)
{
    setTestConfig();
    W_SIZE = s.w_size;
    READ_LENGTH = s.read_length;
    MAX_GAP = s.max_gap;
    START = s.start;
    STOP = s.stop;
    MIN_THRESH = s.min_thresh;
    MAX_THRESH = s.max_thresh;
    N_SIMS = s.n_sims;
    deriveConfig();
}

struct window windowOf(int reads, double map_fract)
{
    struct window w = {};
    w.map_fract = map_fract;
    w.n_reads = reads;
    return w;
}

// Tallies for the reference, independent of the engine's constructors.
struct RefTallies {
    std::vector<struct thresh> records;
    std::vector<Thresh> ta;
    RefTallies() : records(N_THRESHES), ta(N_THRESHES)
    {
        for (int k = 0; k < N_THRESHES; k++) {
            records[k].avg = 0.0;
            ta[k] = &records[k];
        }
    }
};

// The engine's tally array, released when the test ends.
struct Tallies {
    Thresh* ta = newThreshArray();
    ~Tallies() { freeThreshArray(ta); }
};

void expectSameTallies(Thresh* engine, Thresh* ref, int seed)
{
    for (int k = 0; k < N_THRESHES; k++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", threshold " << MIN_THRESH + k);
        EXPECT_EQ(engine[k]->avg, ref[k]->avg);
        EXPECT_EQ(std::signbit(engine[k]->avg), std::signbit(ref[k]->avg)) << "a mean of 0 printed as -0";
        EXPECT_EQ(engine[k]->count, ref[k]->count);
        EXPECT_EQ(engine[k]->flag, ref[k]->flag);
        EXPECT_EQ(engine[k]->stop, ref[k]->stop);
    }
}

class SameAsEventLists : public testing::TestWithParam<Shape> {};

TEST_P(SameAsEventLists, ForEverySeed)
{
    const Shape& shape = GetParam();
    configure(shape);
    struct window rec = windowOf(shape.reads, shape.map_fract);
    for (int seed = 1; seed <= 12; seed++) {
        Tallies engine;
        RefTallies ref;
        // Means that do not start at 0 (-0 among them) go through the same additions.
        for (int k = 0; k < N_THRESHES; k++)
            engine.ta[k]->avg = ref.ta[k]->avg = k % 3 == 0 ? -0.0 : seed * 0.1 + k;
        RandomizeSeed(seed);
        simulator(&rec, engine.ta);
        int engineNext = nextValue();
        RandomizeSeed(seed);
        reference::simulator(&rec, ref.ta.data());
        ASSERT_EQ(engineNext, nextValue()) << "the two drew a different number of values, seed " << seed;
        expectSameTallies(engine.ta, ref.ta.data(), seed);

        // One more placement on top of the last one's state, without a reset.
        RandomizeSeed(seed + 1000);
        simulate(&rec, engine.ta);
        RandomizeSeed(seed + 1000);
        reference::simulate(&rec, ref.ta.data());
        expectSameTallies(engine.ta, ref.ta.data(), seed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SameAsEventLists,
    testing::Values(
        // name, reads, map_fract, W_SIZE, READ_LENGTH, MAX_GAP, START, STOP, thresholds, N_SIMS
        Shape{"typical", 200, 0.83, 10000, 100, 50, 1, -1, 1, 10, 30},
        Shape{"dense_many_ties", 2000, 1.0, 10000, 36, 20, 1, -1, 1, 20, 5},
        Shape{"single_read", 1, 0.5, 1000, 100, 10, 1, -1, 1, 3, 20},
        Shape{"few_reads", 7, 0.2, 1000, 50, 5, 1, -1, 1, 5, 50},
        Shape{"crowded_short_length", 300, 0.01, 1000, 3, 0, 1, -1, 1, 40, 10},
        Shape{"no_mappable_length", 50, 0.0, 10000, 100, 10, 1, -1, 1, 60, 5},
        Shape{"negative_mappable_length", 40, -0.1, 1000, 10, 5, 1, -1, 1, 4, 20},
        Shape{"negative_gap", 100, 0.5, 2000, 20, -1, 1, -1, 1, 6, 20},
        Shape{"weighted_events_negative_heights", 150, 0.7, 5000, 80, 30, 2, -3, -6, 6, 20},
        Shape{"zero_read_length", 120, 0.3, 3000, 0, 5, 1, -1, 0, 4, 20},
        Shape{"zero_read_length_lowest_above_zero", 120, 0.3, 3000, 0, 5, 1, -1, 1, 4, 20},
        Shape{"weighted_events_lowest_above_zero", 150, 0.7, 5000, 80, 30, 3, -2, 1, 12, 20},
        Shape{"zero_read_length_all_at_zero", 30, 0.0, 1000, 0, 5, 1, -1, 0, 3, 5},
        Shape{"negative_read_length", 80, 0.6, 5000, -40, 10, 1, -1, 1, 5, 20},
        Shape{"negative_read_length_crowded", 100, 0.02, 1000, -7, 2, 1, -1, 1, 8, 20},
        Shape{"ends_wrap_past_largest_position", 60, 0.5, 1000, INT_MAX - 200, 10, 1, -1, 1, 5, 20},
        Shape{"wide_window", 500, 0.9, 100000, 200, 100, 1, -1, 1, 20, 10},
        Shape{"span_beyond_exact_products", 300, 0.99, 10000000, 20000, 100, 1, -1, 1, 8, 10},
        Shape{"reads_just_apart_or_overlapping", 3, 1.0, 100, 20, 5, 1, -1, 2, 4, 50},
        Shape{"genome_defaults_sparse", 9, 0.8, 100000, 200, 200, 1, -1, 2, 20, 100},
        Shape{"genome_defaults_dense", 90, 0.8, 100000, 200, 200, 1, -1, 2, 20, 100}),
    [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

// The read starts the engine will draw for a seed, predicted from the generator.
std::vector<int> predictedStarts(int seed, int reads, int length)
{
    RandomizeSeed(seed);
    std::vector<int> starts;
    for (int i = 0; i < reads; i++) starts.push_back(RandomInteger(0, length));
    return starts;
}

// A fresh array, one placement of the window drawn from `seed`.
void simulateOnce(Window w, Thresh* ta, int seed)
{
    N_SIMS = 1;
    initializeThreshArray(ta);
    RandomizeSeed(seed);
    simulate(w, ta);
}

// Whether `run` takes exactly `draws` values from the generator seeded with `seed`.
template <typename Run> bool drawsExactly(int seed, int draws, Run run)
{
    RandomizeSeed(seed);
    run();
    int after = nextValue();
    RandomizeSeed(seed);
    for (int i = 0; i < draws; i++) nextValue();
    return after == nextValue();
}

TEST(Simulator, OneReadAveragesToOneRegionAtTheFirstThreshold)
{
    // The mean is N_SIMS additions of 1 / N_SIMS, with their rounding.
    const double ulp = std::ldexp(1.0, -52);
    struct {
        int n_sims;
        double mean;
    } cases[] = {{5, 1.0}, {10, 1.0 - ulp / 2}, {100, 1.0 + 3 * ulp}};
    for (const auto& c : cases) {
        setTestConfig();
        N_SIMS = c.n_sims;
        struct window rec = windowOf(1, 0.5);
        Tallies t;
        RandomizeSeed(3);
        simulator(&rec, t.ta);
        EXPECT_EQ(t.ta[0]->avg, c.mean) << "N_SIMS " << c.n_sims;
        for (int k = 1; k < N_THRESHES; k++) EXPECT_EQ(t.ta[k]->avg, 0.0) << "threshold " << MIN_THRESH + k;
    }
}

TEST(Simulator, DrawsOneValuePerReadAndSimulation)
{
    struct {
        int reads;
        int n_sims;
    } cases[] = {{13, 4}, {1, 7}, {0, 5}, {20, 0}, {20, -3}};
    for (const auto& c : cases) {
        setTestConfig();
        N_SIMS = c.n_sims;
        struct window rec = windowOf(c.reads, 0.9);
        Tallies t;
        EXPECT_TRUE(drawsExactly(11, c.reads * std::max(c.n_sims, 0), [&] { simulator(&rec, t.ta); }))
            << c.reads << " reads, N_SIMS " << c.n_sims;
        if (c.reads == 0 || c.n_sims <= 0) {
            for (int k = 0; k < N_THRESHES; k++) EXPECT_EQ(t.ta[k]->avg, 0.0);
        }
    }
}

TEST(Simulator, EventsAtOnePositionActTogether)
{
    setTestConfig();
    MAX_GAP = -1; // a region reopened where it closed would count again
    // No mappable length: every read starts at 0, the height jumps at once.
    struct window stacked = windowOf(3, 0.0);
    Tallies t;
    simulateOnce(&stacked, t.ta, 5);
    EXPECT_EQ(t.ta[3 - MIN_THRESH]->count, 1);
    EXPECT_EQ(t.ta[4 - MIN_THRESH]->count, 0);

    // One read ending exactly where the other starts: the height stays 1.
    struct window rec = windowOf(2, 1.0);
    std::vector<int> p = predictedStarts(5, 2, W_SIZE);
    ASSERT_NE(p[0], p[1]);
    READ_LENGTH = std::abs(p[1] - p[0]);
    simulateOnce(&rec, t.ta, 5);
    EXPECT_EQ(t.ta[0]->count, 1);
    EXPECT_EQ(t.ta[1]->count, 0);
}

TEST(Simulator, RegionWithinMaxGapOfThePreviousContinuesIt)
{
    setTestConfig();
    W_SIZE = 100000;
    READ_LENGTH = 10;
    struct window rec = windowOf(2, 1.0);
    std::vector<int> p = predictedStarts(8, 2, W_SIZE);
    int first = std::min(p[0], p[1]), second = std::max(p[0], p[1]);
    int gap = second - (first + READ_LENGTH); // from the first close to the second open
    ASSERT_GT(gap, 0);
    struct {
        int max_gap;
        int regions;
    } cases[] = {{gap, 1}, {gap - 1, 2}};
    for (const auto& c : cases) {
        MAX_GAP = c.max_gap;
        Tallies t;
        simulateOnce(&rec, t.ta, 8);
        EXPECT_EQ(t.ta[0]->count, c.regions) << "MAX_GAP " << c.max_gap;
        EXPECT_EQ(t.ta[0]->stop, second + READ_LENGTH) << "a region closes at the first position below";
        EXPECT_EQ(t.ta[0]->flag, 0);
    }
}

TEST(Simulator, LonePlacementWithoutSimulationsTalliesButAveragesNothing)
{
    setTestConfig();
    N_SIMS = 0; // nothing to divide the counts by
    struct window rec = windowOf(1, 0.5);
    Tallies t;
    RandomizeSeed(4);
    simulate(&rec, t.ta);
    EXPECT_EQ(t.ta[0]->count, 1);
    EXPECT_EQ(t.ta[0]->avg, 0.0);
}

TEST(Simulator, InvertedThresholdRangeHasNoTallies)
{
    setTestConfig();
    MIN_THRESH = 5;
    MAX_THRESH = 3;
    deriveConfig();
    ASSERT_LT(N_THRESHES, 0);
    struct window rec = windowOf(6, 0.5);
    Thresh* ta = newThreshArray(); // empty: any tally touched is out of bounds
    EXPECT_TRUE(drawsExactly(9, 6 * N_SIMS, [&] { simulator(&rec, ta); })) << "the reads are still drawn";
    freeThreshArray(ta);
}

TEST(SimulatorDeathTest, MappableLengthBeyondPositionsEndsTheRun)
{
    for (double fract : {1e9, -1e9, (double)NAN}) {
        setTestConfig();
        W_SIZE = 10000;
        struct window rec = windowOf(5, fract);
        Tallies t;
        EXPECT_EXIT(simulator(&rec, t.ta), testing::ExitedWithCode(1), "mappable length") << fract;
    }
}

} // namespace
