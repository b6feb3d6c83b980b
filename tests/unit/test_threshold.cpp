// Threshold choice: the simulated mean region count against the observed count
// at each threshold, searched upward from where the simulated count falls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixtures.h"

namespace {

struct Case {
    const char* name;
    int min_thresh;
    double min_fdr;
    std::vector<double> avgs; // simulated means, lowest threshold first
    std::vector<int> counts;  // observed regions per threshold
    int thresh;               // expected choice, -1 for none
    long double fdr;          // expected value left behind
};

class FindThresh : public testing::TestWithParam<Case> {};

TEST_P(FindThresh, ChoosesAndLeavesItsFdr)
{
    const Case& c = GetParam();
    setTestConfig();
    MIN_THRESH = c.min_thresh;
    MAX_THRESH = c.min_thresh + (int)c.avgs.size() - 1;
    MIN_FDR = c.min_fdr;
    deriveConfig();

    std::vector<int> counts = c.counts;
    struct window rec = {};
    rec.counts = counts.data();
    Thresh* ta = newThreshArray(); // exactly N_THRESHES tallies: a read past them is caught
    for (int k = 0; k < N_THRESHES; k++) ta[k]->avg = c.avgs[k];

    long double fdr = -7; // must be overwritten in every case
    EXPECT_EQ(findThresh(&rec, ta, &fdr), c.thresh);
    if (std::isnan(c.fdr))
        EXPECT_TRUE(std::isnan(fdr)) << fdr;
    else
        EXPECT_EQ(fdr, c.fdr);
    freeThreshArray(ta);
}

const long double inf = INFINITY;
const long double nan = NAN;

INSTANTIATE_TEST_SUITE_P(
    Cases, FindThresh,
    testing::Values(
        // The worked window: means rise from 3 to 4 and fall from 4 to 5, so
        // the search starts at 5 and climbs with FDRs 0.25 and 0.2.
        Case{"worked_zero_count_at_7", 3, 0.1, {4.0, 6.0, 5.0, 3.0, 0.5}, {10, 12, 20, 15, 0}, 7, 0},
        Case{"worked_ten_at_7", 3, 0.1, {4.0, 6.0, 5.0, 3.0, 0.5}, {10, 12, 20, 15, 10}, 7, 0.5L / 10},
        Case{"worked_two_at_7_none", 3, 0.1, {4.0, 6.0, 5.0, 3.0, 0.5}, {10, 12, 20, 15, 2}, -1, 0.5L / 2},
        // Early choice at the lowest threshold, and its limits.
        Case{"early_choice", 1, 0.1, {1.0, 0.5, 0.1}, {20, 30, 1}, 1, 1.0L / 20},
        Case{"early_choice_fdr_equal_to_target", 2, 0.25, {1.0, 0.5}, {4, 9}, 2, 0.25L},
        Case{"equal_first_means_no_early_choice", 1, 0.1, {1.0, 1.0, 0.5}, {100, 100, 1}, -1, 0.5L / 1},
        Case{"all_means_equal", 1, 0.1, {0.0, 0.0, 0.0}, {5, 5, 5}, -1, 0.0L / 5},
        Case{"means_never_fall", 1, 0.1, {0.5, 0.6, 0.6}, {2, 100, 100}, -1, 0.5L / 2},
        // The upward search.
        Case{"scan_fdr_equal_to_target", 1, 0.25, {1.0, 2.0, 1.0}, {1, 1, 4}, 3, 0.25L},
        Case{"scan_zero_count_at_its_start", 1, 0.1, {1.0, 0.5}, {1, 0}, 2, 0},
        Case{"zero_count_at_lowest_positive_mean", 1, 0.1, {1.0, 2.0, 1.0}, {0, 5, 100}, 3, 1.0L / 100},
        Case{"zero_count_at_lowest_blocks_early_choice", 1, 0.1, {1.0, 0.5}, {0, 100}, 2, 0.5L / 100},
        Case{"zero_count_and_zero_mean_at_lowest", 1, 0.1, {0.0, 0.0}, {0, 3}, -1, nan},
        Case{"zero_count_at_lowest_nothing_falls", 1, 0.1, {1.0, 1.0}, {0, 3}, -1, inf},
        // A lone threshold is taken on its FDR alone.
        Case{"single_threshold_meets_target", 4, 0.1, {0.5}, {10}, 4, 0.5L / 10},
        Case{"single_threshold_misses_target", 4, 0.1, {2.0}, {10}, -1, 2.0L / 10},
        Case{"single_threshold_zero_count", 4, 0.1, {0.5}, {0}, -1, inf},
        // No threshold at all: nothing to choose, nothing read.
        Case{"empty_range", 4, 0.1, {}, {}, -1, 0}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
