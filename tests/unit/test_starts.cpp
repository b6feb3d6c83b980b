// Read-start lists: growth by doubling, the list sort against the merge sort,
// and the merge sort itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cctype>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "brenvik.h"

namespace {

// Copies the nps values in use and leaves out the spare capacity behind them.
std::vector<int> valuesOf(Starts starts) { return std::vector<int>(starts->ps, starts->ps + starts->nps); }

// Takes its argument by value, so the caller's list keeps its order, and relies on std::sort to
// stay independent of the sorts under test.
std::vector<int> nonDecreasing(std::vector<int> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

} // namespace

// The list grows as soon as it is full, not on the next insertion: the 10th start takes the
// capacity from 10 to 20, the 20th to 40 and the 40th to 80.
TEST(StartList, CapacityDoublesOnTheInsertionThatFillsIt)
{
    Starts starts = newStarts();
    EXPECT_EQ(starts->nps, 0);
    EXPECT_EQ(starts->size, 10);
    EXPECT_EQ(starts->i, 0);
    struct Step { int inserted; int size; };
    // Totals, not increments. They must ascend, because the loop only tops the list up to each
    // total.
    const Step steps[] = {{9, 10}, {10, 20}, {11, 20}, {19, 20}, {20, 40}, {41, 80}};
    std::vector<int> expected;
    for (const Step& step : steps) {
        while ((int)expected.size() < step.inserted) {
            int pos = (int)expected.size() * 7 - 30; // negatives too, kept as given
            insertStart(starts, pos);
            expected.push_back(pos);
        }
        EXPECT_EQ(starts->nps, step.inserted);
        EXPECT_EQ(starts->size, step.size) << "after " << step.inserted;
        EXPECT_EQ(valuesOf(starts), expected);
    }
    freeStarts(starts);
}

// Checks sortStarts against std::sort, on small lists with known trouble spots and on large ones.
// Comparing whole lists catches a lost or doubled duplicate as well as a wrong order.
TEST(StartList, SortGivesTheNonDecreasingArrangementWithEveryDuplicate)
{
    std::mt19937 rng(7);
    std::vector<std::vector<int>> lists = {
        {},
        {5},
        {2, 1},
        {1, 2},
        {4, 4},
        {5, 3, 5, 1},
        {9, -3, 0, 7, 7, -3, 12, 1, 0, -100, 7}, // 11: an odd split at every level
        {INT_MAX, INT_MIN, 0, -1, INT_MAX, INT_MIN},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
        {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
    };
    for (int n : {1000, 4097, 100000}) {
        std::vector<int> many(n);
        for (int& v : many) v = (int)(rng() % 2000) - 1000; // plenty of equal values
        lists.push_back(many);
    }
    std::vector<int> nearlySorted(50000);
    // Odd entries are pulled back by 164, so from index 53 on each belongs before the 27 even
    // entries just ahead of it. Index 101 holds 303 - 164 = 139, which must move in front of
    // indices 48 to 100.
    for (int k = 0; k < (int)nearlySorted.size(); k++) nearlySorted[k] = k * 3 - (k % 2 ? 164 : 0);
    lists.push_back(nearlySorted);

    for (const std::vector<int>& list : lists) {
        Starts starts = newStarts();
        for (int v : list) insertStart(starts, v);
        sortStarts(starts);
        EXPECT_EQ(starts->nps, (int)list.size());
        EXPECT_EQ(valuesOf(starts), nonDecreasing(list)) << "list of " << list.size();
        freeStarts(starts);
    }
}

// sortStarts sorts by digits; the merge sort is the reference it must match
// value for value, on lists built to reach every digit layout: spreads of
// 0 to 32 bits, spreads just past a digit boundary, both ends of the int
// range, lengths on both sides of the short-list cut.
struct SortCase {
    // Also becomes the test's name once everything but letters and digits is dropped, so names
    // must still differ after that.
    const char* name;
    int n;
    // A plain function pointer, so the lambdas in the table cannot capture anything; the length
    // and the generator are passed in.
    std::vector<int> (*make)(int n, std::mt19937& rng);
};

// Both bounds are included, so the spread is hi - lo: 5 to 5 + 2^14 spans 16384, which takes 15
// bits. The bounds must lie within int, or the cast back would change the values.
std::vector<int> uniformIn(int n, std::mt19937& rng, long long lo, long long hi)
{
    std::uniform_int_distribution<long long> d(lo, hi);
    std::vector<int> v(n);
    for (int& x : v) x = (int)d(rng);
    return v;
}

const SortCase SORT_CASES[] = {
    {"chromosome positions", 200000, [](int n, std::mt19937& r) { return uniformIn(n, r, 0, 249250621); }},
    {"reverse reads before 0", 5000, [](int n, std::mt19937& r) { return uniformIn(n, r, -200, 3000); }},
    {"whole int range", 70000, [](int n, std::mt19937& r) { return uniformIn(n, r, INT_MIN, INT_MAX); }},
    {"only the extremes", 1000, [](int n, std::mt19937& r) {
         std::vector<int> v = uniformIn(n, r, 0, 1);
         // Turns the random bits into the two ends of int, whose difference, 2^32 - 1, does not
         // fit a signed int.
         for (int& x : v) x = x ? INT_MAX : INT_MIN;
         return v;
     }},
    {"all equal", 3000, [](int n, std::mt19937&) { return std::vector<int>(n, -7); }},
    {"spread of one digit plus one bit", 20000, [](int n, std::mt19937& r) { return uniformIn(n, r, 5, 5 + (1 << 14)); }},
    {"spread of 2^28 exactly", 20000, [](int n, std::mt19937& r) { return uniformIn(n, r, -(1 << 27), 1 << 27); }},
    {"few distinct values", 100000, [](int n, std::mt19937& r) { return uniformIn(n, r, 1000, 1003); }},
    {"sorted", 4097, [](int n, std::mt19937&) {
         std::vector<int> v(n);
         for (int k = 0; k < n; k++) v[k] = k * 5;
         return v;
     }},
    {"descending", 4097, [](int n, std::mt19937&) {
         std::vector<int> v(n);
         for (int k = 0; k < n; k++) v[k] = (n - k) * 5;
         return v;
     }},
    {"organ pipe", 9999, [](int n, std::mt19937&) {
         std::vector<int> v(n);
         // Climbs from 0 to 4999 and falls back to 1, so every value but 0 occurs twice, in
         // opposite halves of the list.
         for (int k = 0; k < n; k++) v[k] = std::min(k, n - k);
         return v;
     }},
    {"short, below the cut", 47, [](int n, std::mt19937& r) { return uniformIn(n, r, -50, 50); }},
    {"short, at the cut", 48, [](int n, std::mt19937& r) { return uniformIn(n, r, -50, 50); }},
    {"two", 2, [](int n, std::mt19937& r) { return uniformIn(n, r, INT_MIN, INT_MAX); }},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SortCase; without it a failure would show the parameter as raw bytes.
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name << " (" << c.n << ")"; }

class SortAgainstMergesort : public testing::TestWithParam<SortCase> {};

TEST_P(SortAgainstMergesort, SameListAsTheMergeSort)
{
    // Gives the random cases three different lists; cases that ignore the generator repeat the
    // same one.
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        std::vector<int> list = GetParam().make(GetParam().n, rng);
        // Returns an array the caller owns, released below with free.
        int* reference = mergesortStarts(list.data(), (int)list.size());
        Starts starts = newStarts();
        for (int v : list) insertStart(starts, v);
        sortStarts(starts);
        // Fatal, because the comparison below reads nps values from a reference that holds only
        // list.size().
        ASSERT_EQ(starts->nps, (int)list.size());
        // Compared as a single truth value, so a mismatch in 200000 entries does not print both
        // lists.
        EXPECT_TRUE(std::equal(starts->ps, starts->ps + starts->nps, reference)) << "seed " << seed;
        free(reference);
        freeStarts(starts);
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, SortAgainstMergesort, testing::ValuesIn(SORT_CASES),
                         [](const testing::TestParamInfo<SortCase>& info) {
                             // GoogleTest rejects spaces and punctuation in parameter names, so
                             // "spread of 2^28 exactly" becomes spreadof228exactly.
                             std::string name;
                             for (const char* c = info.param.name; *c; c++)
                                 if (isalnum((unsigned char)*c)) name += *c;
                             return name;
                         });

// Sorting keeps the list's capacity, so it can grow and be sorted again.
TEST(StartList, SortedListTakesMoreStarts)
{
    Starts starts = newStarts();
    std::vector<int> all;
    for (int round = 0; round < 3; round++) {
        for (int k = 0; k < 150; k++) {
            // 7919 shares no factor with 1000, so the 150 values of one round are distinct and
            // arrive out of order.
            int v = (k * 7919 + round * 31) % 1000;
            insertStart(starts, v);
            all.push_back(v);
        }
        // From the second round on, this sorts an ordered run followed by 150 new values, after
        // insertions that made the list grow.
        sortStarts(starts);
        EXPECT_EQ(valuesOf(starts), nonDecreasing(all)) << "round " << round;
    }
    freeStarts(starts);
}

// The result must be a separate array even for zero or one value, where there is nothing to sort,
// because the caller frees it.
TEST(StartList, MergesortGivesANewArrayAndLeavesItsInputAlone)
{
    std::vector<int> input = {3, 1, 2, 1, 0};
    std::vector<int> copy = input;
    for (int num : {0, 1, 2, 5}) {
        int* sorted = mergesortStarts(input.data(), num);
        EXPECT_NE(sorted, input.data());
        EXPECT_EQ(std::vector<int>(sorted, sorted + num), nonDecreasing(std::vector<int>(copy.begin(), copy.begin() + num)));
        EXPECT_EQ(input, copy);
        free(sorted);
    }
}

// Covers an empty side, values present in both arrays, and a tail left over once one side runs
// out.
TEST(StartList, MergeInterleavesTwoSortedArrays)
{
    struct Case { std::vector<int> left, right, merged; };
    const Case cases[] = {
        {{}, {}, {}},
        {{1, 4}, {}, {1, 4}},
        {{}, {2, 3}, {2, 3}},
        {{1, 3, 5}, {2, 4, 6}, {1, 2, 3, 4, 5, 6}},
        {{2, 2, 7}, {2, 5}, {2, 2, 2, 5, 7}},
        {{-5, 10}, {-7, -5, 11, 12}, {-7, -5, -5, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        // mergeStarts releases both inputs, so it gets copies of its own
        int* left = (int*)malloc((c.left.size() + 1) * sizeof(int));
        // The extra element keeps the request above zero bytes for an empty side, where malloc may
        // return null.
        int* right = (int*)malloc((c.right.size() + 1) * sizeof(int));
        std::copy(c.left.begin(), c.left.end(), left);
        std::copy(c.right.begin(), c.right.end(), right);
        int* merged = mergeStarts(left, right, (int)c.left.size(), (int)c.right.size());
        EXPECT_EQ(std::vector<int>(merged, merged + c.merged.size()), c.merged);
        // Only the result is released here; freeing left or right as well would be a double free.
        free(merged);
    }
}
