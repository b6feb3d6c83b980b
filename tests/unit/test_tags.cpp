// Tag counting in regions: the two searches by halving, the capped plain
// count with its cursor, and the extended control count of short regions.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fixtures.h"
#include "scoring_fixtures.h"

namespace {

TEST(TagSearch, WorkedExamples)
{
    Starts starts = startsOf({10, 20, 20, 30});
    struct Case { int bound, last_not_beyond, first_not_before; };
    for (Case c : {Case{20, 2, 1}, Case{5, -1, 0}, Case{35, 3, 4}, Case{10, 0, 0}, Case{30, 3, 3}, Case{25, 2, 3}}) {
        EXPECT_EQ(getStopIndex(starts, c.bound, 0, 3), c.last_not_beyond) << c.bound;
        EXPECT_EQ(getStartIndex(starts, c.bound, 0, 3), c.first_not_before) << c.bound;
    }
    // An empty segment has no element and gives its edge without reading the list.
    EXPECT_EQ(getStopIndex(starts, 20, 3, 2), 2);
    EXPECT_EQ(getStartIndex(starts, 20, 3, 2), 3);
    releaseStarts(starts);
}

// Against the definitions themselves, on lists with runs of repeats and on
// every segment of them.
TEST(TagSearch, AgreesWithLinearScanOnEverySegment)
{
    std::mt19937 draw(5);
    for (int trial = 0; trial < 30; trial++) {
        std::vector<int> positions;
        int pos = -3;
        for (int k = 0; k < trial % 9 + 1; k++) positions.push_back(pos += draw() % 3);
        Starts starts = startsOf(positions);
        int n = (int)positions.size();
        for (int left = 0; left < n; left++) {
            for (int right = left; right < n; right++) {
                for (int bound = positions.front() - 1; bound <= positions.back() + 1; bound++) {
                    int last = left - 1, first = right + 1;
                    for (int j = left; j <= right; j++) {
                        if (positions[j] <= bound) last = j;
                        if (positions[j] >= bound && first == right + 1) first = j;
                    }
                    EXPECT_EQ(getStopIndex(starts, bound, left, right), last);
                    EXPECT_EQ(getStartIndex(starts, bound, left, right), first);
                }
            }
        }
        releaseStarts(starts);
    }
}

struct CountCase {
    std::string name;
    std::vector<int> positions;
    int start, stop;
    int tags;
};

TEST(TagCount, PlainCountTakesTheReadLengthBeforeTheRegionAndCapsRepeats)
{
    setTestConfig();
    READ_LENGTH = 100;
    MAX_COUNT = 3;
    const std::vector<CountCase> cases = {
        {"range bounds", {899, 900, 1099, 1100}, 1000, 1099, 2}, // 900 and 1099 in, 899 and 1100 out
        {"five repeats capped at three", {950, 950, 950, 950, 950, 951}, 1000, 1099, 4},
        {"repeats across the range start", {899, 899, 900, 900, 900, 900}, 1000, 1099, 3},
        {"empty list", {}, 1000, 1099, 0},
        {"nothing at or before the stop", {2000, 2001}, 1000, 1099, 0},
    };
    for (const CountCase& c : cases) {
        Starts starts = startsOf(c.positions);
        EXPECT_EQ(getTags(starts, c.start, c.stop), c.tags) << c.name;
        if (c.tags == 0) {
            EXPECT_EQ(starts->i, 0) << c.name;
        }
        releaseStarts(starts);
    }
}

TEST(TagCount, CursorRestsOnTheLastStartOfTheRegion)
{
    setTestConfig();
    READ_LENGTH = 100;
    Starts starts = startsOf({950, 960, 1020});
    EXPECT_EQ(getTags(starts, 900, 1000), 2); // 950, 960
    EXPECT_EQ(starts->i, 1);
    EXPECT_EQ(getTags(starts, 1010, 1100), 2); // 960, 1020; 950 lies in range but before the cursor
    EXPECT_EQ(starts->i, 2);
    releaseStarts(starts);
}

TEST(TagCount, ExtendedCountScalesTheWidenedCountToTheRegion)
{
    setTestConfig();
    READ_LENGTH = 100;
    MAX_COUNT = 3;
    EXTENDED_REGION_SIZE = 50;
    // Region 1000-1099: own range 900-1099, widened range 850-1149, L / E = 100 / 200.
    const std::vector<int> own = {900, 1000, 1099};
    struct Case { std::string name; std::vector<int> positions; int ext; long double expected; };
    const std::vector<Case> cases = {
        {"widened 10 scales to 5", joined({{850, 860, 870, 880}, own, {1100, 1120, 1149}}), 50, 5},
        {"widened 4 scales below the own 3", joined({{850}, own}), 50, 3},
        {"flanks only", {850, 870, 1120, 1149}, 50, 2},
        {"flank starts beyond the widened range", joined({{849}, own, {1150}}), 50, 3},
        {"repeats capped over the whole walk", joined({positionsFrom(860, 860, 5), own, positionsFrom(1120, 1120, 9)}), 50, 4.5L},
        {"no widening", own, 0, 3},
        {"empty list", {}, 50, 0},
    };
    for (const Case& c : cases) {
        EXTENDED_REGION_SIZE = c.ext;
        Starts starts = startsOf(c.positions);
        EXPECT_EQ(getTagsExtended(starts, 1000, 1099), c.expected) << c.name;
        releaseStarts(starts);
    }
}

// The widened lower end is searched from the list's start, so starts before
// the cursor count; the cursor still ends on the region's last start.
TEST(TagCount, ExtendedCountLooksBehindTheCursor)
{
    setTestConfig();
    READ_LENGTH = 100;
    EXTENDED_REGION_SIZE = 50;
    Starts starts = startsOf({850, 860, 870, 880, 890, 900, 1000, 1099, 1100, 1200});
    starts->i = 6; // on 1000, as a previous region left it
    // widened: 850 ... 1100 = 9, scaled 4.5; own range from 900: 900, 1000, 1099 = 3
    EXPECT_EQ(getTagsExtended(starts, 1000, 1099), 4.5L);
    EXPECT_EQ(starts->i, 7);
    releaseStarts(starts);
}

} // namespace
