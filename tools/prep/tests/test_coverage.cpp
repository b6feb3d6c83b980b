// The signal track against coverage counted base by base.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "coverage.h"

namespace {

// The track as text, written to memory. `starts` is a copy, so the caller's vector keeps its order
// whatever writeSignal does with the one it gets.
std::string signalOf(std::vector<int32_t> starts, int fragment_length, int64_t size)
{
    char* buffer = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&buffer, &length);
    writeSignal(out, "chr2", starts, fragment_length, size);
    // open_memstream brings `buffer` and `length` up to date only at a flush or close, so the
    // stream is closed before they are read. The buffer is then the caller's to free.
    std::fclose(out);
    std::string text(buffer, length);
    std::free(buffer);
    return text;
}

// Every base's height, then one line wherever it differs from the base before.
std::string changePoints(const std::vector<int32_t>& starts, int fragment_length, int64_t size)
{
    std::vector<int> height(static_cast<size_t>(size) + 1, 0);  // the base past the end stays 0
    // Positions are widened to 64 bits and bases off either end are dropped: a start of -8 with
    // length 10 counts only at bases 0 and 1, and a start of -30 counts nowhere.
    for (int32_t s : starts)
        for (int64_t x = s; x < int64_t{s} + fragment_length; x++)
            if (x >= 0 && x < size) height[static_cast<size_t>(x)]++;
    std::string text;
    // Running to x == size brings the height back to 0 after a fragment that reaches the end:
    // start 0, length 100 and size 100 give a line at 0 with height 1 and one at 100 with height
    // 0.
    for (int64_t x = 0, before = 0; x <= size; before = height[static_cast<size_t>(x)], x++)
        if (height[static_cast<size_t>(x)] != before)
            text += "chr2\t" + std::to_string(x) + "\t" + std::to_string(height[static_cast<size_t>(x)]) + "\n";
    return text;
}

// One input for the track; `what` also becomes the test's name, so it has to stay unique once its
// punctuation is replaced.
struct Case {
    const char* what;
    std::vector<int32_t> starts;
    int fragment_length;
    int64_t size;
};

class SignalCase : public ::testing::TestWithParam<Case> {};

TEST_P(SignalCase, MatchesBaseByBaseCoverage)
{
    const Case& c = GetParam();
    EXPECT_EQ(signalOf(c.starts, c.fragment_length, c.size), changePoints(c.starts, c.fragment_length, c.size));
}

// Touching fragments check that an unchanged height writes no line: starts 10 and 20 with length
// 10 give lines at 10 and 30, none at 20.
INSTANTIATE_TEST_SUITE_P(
    Fragments, SignalCase,
    ::testing::Values(Case{"none", {}, 10, 100},
                      Case{"one", {20}, 10, 100},
                      Case{"unsorted, with duplicates", {50, 5, 50, 30, 5}, 10, 100},
                      Case{"one ends where the next starts", {10, 20}, 10, 100},
                      Case{"before the chromosome start", {-8, -30, 0}, 10, 100},
                      Case{"past the chromosome end", {95, 99, 100, 130}, 10, 100},
                      Case{"whole chromosome covered", {0}, 100, 100}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // GoogleTest names take only letters, digits and underscores, so "past the chromosome end"
        // becomes past_the_chromosome_end. The cast is needed because isalnum is undefined for
        // negative char values.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(Signal, RandomFragmentsMatchBaseByBaseCoverage)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; round++) {
        int64_t size = 200 + random() % 2000;
        int fragment_length = 1 + static_cast<int>(random() % 300);
        std::vector<int32_t> starts(random() % 200);
        // Starts run from -300 to size + 99, so with lengths of 1 to 300 some fragments can lie
        // wholly before the contig or wholly past it. The fixed seed repeats the same rounds on
        // every run.
        for (int32_t& s : starts) s = static_cast<int32_t>(random() % (size + 400)) - 300;
        ASSERT_EQ(signalOf(starts, fragment_length, size), changePoints(starts, fragment_length, size))
            << "round " << round;
    }
}

// Like signalOf, but the vectors are the caller's own, passed by reference: the caller copies
// whatever it needs unchanged afterwards.
std::string coverageOf(std::vector<int32_t>& starts, std::vector<int32_t>& ends, int64_t size)
{
    char* buffer = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&buffer, &length);
    writeCoverage(out, "chr2", starts, ends, size);
    std::fclose(out);
    std::string text(buffer, length);
    std::free(buffer);
    return text;
}

// Paired-end fragments, each of its own length: the same base-by-base count
// over the intervals, and the fixed-length track when all lengths are equal.
TEST(Coverage, FragmentsOfTheirOwnLengthsMatchBaseByBaseCoverage)
{
    std::mt19937 random(11);
    for (int round = 0; round < 20; round++) {
        int64_t size = 200 + random() % 2000;
        std::vector<int32_t> starts(random() % 200), ends;
        std::vector<int> height(static_cast<size_t>(size) + 1, 0);
        for (int32_t& s : starts) {
            s = static_cast<int32_t>(random() % (size + 400)) - 300;
            // Ends are exclusive and lengths run from 1 to 400, so no fragment is empty. Each end
            // is pushed in step with its start, which keeps the two vectors paired by index.
            ends.push_back(s + 1 + static_cast<int32_t>(random() % 400));
            for (int64_t x = std::max(s, 0); x < std::min<int64_t>(ends.back(), size); x++) height[static_cast<size_t>(x)]++;
        }
        std::string expected;
        for (int64_t x = 0, before = 0; x <= size; before = height[static_cast<size_t>(x)], x++)
            if (height[static_cast<size_t>(x)] != before)
                expected += "chr2\t" + std::to_string(x) + "\t" + std::to_string(height[static_cast<size_t>(x)]) + "\n";
        std::vector<int32_t> same_length_ends;
        for (int32_t s : starts) same_length_ends.push_back(s + 150);
        // Copied before the first call, so that the second still has each start at the index of
        // its end in same_length_ends, s + 150.
        std::vector<int32_t> starts_copy = starts;
        ASSERT_EQ(coverageOf(starts, ends, size), expected) << "round " << round;
        ASSERT_EQ(coverageOf(starts_copy, same_length_ends, size), signalOf(starts, 150, size)) << "round " << round;
    }
}

}  // namespace
