// The position sort against the standard library's, on the value ranges
// where a digit pass could go wrong, through both of its entries: whole
// numbers sorted in place, and window offsets whose buffers may swap.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "radix_sort.h"

namespace {

template <class T> std::vector<T> sortedCopy(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST(RadixSort, IntsAgreeWithAComparisonSort)
{
    std::mt19937 random(11);
    struct {
        const char* what;
        size_t n;
        int64_t low, high; // values drawn from [low, high]
    } cases[] = {
        {"short: below the counting threshold", 40, -1000, 1000},
        {"just past the threshold", 49, -1000, 1000},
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
        radix::sortInts(v);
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
    radix::sortInts(v);
    EXPECT_EQ(v, expected);
}

TEST(RadixSort, APileOfDuplicatesAmongOtherReads)
{
    // Most reads at one position share every digit, yet the others must
    // still move: only a digit shared by all lets a pass be skipped.
    std::mt19937 random(3);
    std::uniform_int_distribution<int32_t> value(0, 1 << 20);
    std::vector<int32_t> v(3000, 77777);
    for (int k = 0; k < 1000; k++) v.push_back(value(random));
    std::shuffle(v.begin(), v.end(), random);
    std::vector<int32_t> expected = sortedCopy(v);
    radix::sortInts(v);
    EXPECT_EQ(v, expected);
}

// Offsets within a window: the sorted keys are wherever `keys` points after
// the call, and the two buffers together still hold both allocations.
TEST(RadixSort, KeysEndSortedInWhicheverBufferTheyPointTo)
{
    std::mt19937 random(5);
    struct {
        const char* what;
        size_t n;
        uint32_t top;
    } cases[] = {
        {"a few reads", 30, 10000},
        {"a 10 kb window: two passes", 400, 10000},
        {"a 100 kb window: three narrow passes", 300, 100000},
        {"many reads, wide digits", 20000, 4000000},
        {"top of the 32-bit range", 3000, UINT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::uniform_int_distribution<uint32_t> value(0, c.top);
        std::vector<uint32_t> a(c.n), b(c.n);
        for (uint32_t& x : a) x = value(random);
        const std::vector<uint32_t> expected = sortedCopy(a);
        uint32_t* keys = a.data();
        uint32_t* spare = b.data();
        radix::sortKeys(keys, spare, c.n, c.top);
        EXPECT_EQ(std::vector<uint32_t>(keys, keys + c.n), expected);
        EXPECT_TRUE((keys == a.data() && spare == b.data()) || (keys == b.data() && spare == a.data()));
    }
}

} // namespace
