// Mappable bases per window against a base-by-base mask.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "mappability.h"

namespace {

// Counts the mappable bases of each window the slow way, with one flag per base, as the reference
// for mappableBases. The tests give both the same regions, first chosen by hand and then random,
// and expect equal vectors. Regions are half-open, may overlap, and may reach past either end of
// the chromosome.
std::vector<int64_t> byMask(int64_t size, int window_size, const std::vector<Interval>* mappable,
                            const std::vector<Interval>* blacklist)
{
    // Without a mappable list every base starts as mappable; with one, only what it paints.
    std::vector<char> mask(static_cast<size_t>(size), mappable == nullptr);
    auto paint = [&](const std::vector<Interval>& regions, char value) {
        for (const Interval& r : regions)
            for (int64_t x = r.start; x < r.end; x++)
                if (x >= 0 && x < size) mask[static_cast<size_t>(x)] = value;
    };
    if (mappable != nullptr) paint(*mappable, 1);
    // Painted last, so the blacklist wins where the two overlap.
    if (blacklist != nullptr) paint(*blacklist, 0);
    // Rounded up to keep a partial last window: 250 bases in windows of 100 make 3.
    std::vector<int64_t> bases(static_cast<size_t>((size + window_size - 1) / window_size), 0);
    for (int64_t x = 0; x < size; x++) bases[static_cast<size_t>(x / window_size)] += mask[static_cast<size_t>(x)];
    return bases;
}

TEST(Mappability, UniformWindowsEndWithAPartialOne)
{
    EXPECT_EQ(mappableBases(250, 100, nullptr, nullptr), (std::vector<int64_t>{100, 100, 50}));
    EXPECT_EQ(mappableBases(200, 100, nullptr, nullptr), (std::vector<int64_t>{100, 100}));
}

TEST(Mappability, OverlappingRegionsCountOnceAndAreCutToTheChromosome)
{
    // Worked through, the windows hold 5 (95 to 99), 69 (19 from 100 to 119 without 105, and 50
    // from 150) and 50 bases.
    std::vector<Interval> mappable = {{150, 260}, {90, 120}, {100, 110}, {240, 400}};
    std::vector<Interval> blacklist = {{-5, 95}, {105, 106}};
    EXPECT_EQ(mappableBases(250, 100, &mappable, &blacklist), byMask(250, 100, &mappable, &blacklist));
}

TEST(Mappability, RandomRegionsMatchTheMask)
{
    // The fixed seed gives the same regions on each run, so a failing round can be repeated.
    std::mt19937 random(11);
    auto regions = [&](int64_t size) {
        std::vector<Interval> list(random() % 30);
        for (Interval& r : list) {
            // Starts run from -20 to size + 19, so some regions hang over an end or miss the
            // chromosome entirely.
            r.start = static_cast<int64_t>(random() % (size + 40)) - 20;
            r.end = r.start + 1 + static_cast<int64_t>(random() % 150);
        }
        return list;
    };
    for (int round = 0; round < 30; round++) {
        int64_t size = 1 + random() % 1500;
        int window_size = 1 + static_cast<int>(random() % 400);
        std::vector<Interval> mappable = regions(size), blacklist = regions(size);
        // Rounds cycle through blacklist only, mappable only, and both.
        bool use_mappable = round % 3 != 0, use_blacklist = round % 3 != 1;
        const std::vector<Interval>* m = use_mappable ? &mappable : nullptr;
        const std::vector<Interval>* b = use_blacklist ? &blacklist : nullptr;
        ASSERT_EQ(mappableBases(size, window_size, m, b), byMask(size, window_size, m, b)) << "round " << round;
    }
}

}  // namespace
