// Read-start lists: growth by doubling and the merge sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

#include "brenvik.h"

namespace {

std::vector<int> valuesOf(Starts starts) { return std::vector<int>(starts->ps, starts->ps + starts->nps); }

std::vector<int> nonDecreasing(std::vector<int> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

} // namespace

TEST(StartList, CapacityDoublesOnTheInsertionThatFillsIt)
{
    Starts starts = newStarts();
    EXPECT_EQ(starts->nps, 0);
    EXPECT_EQ(starts->size, 10);
    EXPECT_EQ(starts->i, 0);
    struct Step { int inserted; int size; };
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
        int* right = (int*)malloc((c.right.size() + 1) * sizeof(int));
        std::copy(c.left.begin(), c.left.end(), left);
        std::copy(c.right.begin(), c.right.end(), right);
        int* merged = mergeStarts(left, right, (int)c.left.size(), (int)c.right.size());
        EXPECT_EQ(std::vector<int>(merged, merged + c.merged.size()), c.merged);
        free(merged);
    }
}
