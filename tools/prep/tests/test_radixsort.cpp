// The fragment-start sort against the standard library's, on the value
// ranges where a digit pass could go wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "radixsort.h"

namespace {

std::vector<int32_t> sortedCopy(std::vector<int32_t> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST(RadixSort, AgreesWithAComparisonSort)
{
    std::mt19937 random(11);
    struct {
        const char* what;
        size_t n;
        int64_t low, high;  // values drawn from [low, high]
    } cases[] = {
        {"short: below the counting threshold", 100, -1000, 1000},
        {"one value throughout: every pass skipped", 5000, 7, 7},
        {"small positions: only the low pass moves", 5000, 0, 2000},
        {"negative and positive", 5000, -300, 3000000},
        {"chromosome-sized positions", 100000, -200, 249250621},
        {"the whole 32-bit range", 100000, INT32_MIN, INT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::uniform_int_distribution<int64_t> value(c.low, c.high);
        std::vector<int32_t> v(c.n);
        for (int32_t& x : v) x = static_cast<int32_t>(value(random));
        std::vector<int32_t> expected = sortedCopy(v);
        radixSort(v);
        EXPECT_EQ(v, expected);
    }
}

TEST(RadixSort, NearlySortedStartsWithReverseReadsShiftedBack)
{
    // The layout of real data: forward starts in order, each reverse read's
    // start a fragment length before its position, and the extremes.
    std::vector<int32_t> v;
    for (int32_t pos = 0; pos < 200000; pos += 3) v.push_back(pos % 2 == 0 ? pos : pos + 36 - 200);
    v.insert(v.end(), {INT32_MAX, INT32_MIN, 0, -1, INT32_MAX});
    std::vector<int32_t> expected = sortedCopy(v);
    radixSort(v);
    EXPECT_EQ(v, expected);
}

}  // namespace
