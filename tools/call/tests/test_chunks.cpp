// Work shared out over threads: every item done once whatever the thread
// count, an item's failure rethrown only after the others are done, and
// chunks that cover the items in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "chunks.h"

namespace {

struct Share {
    size_t items;
    int threads;
};

// It has to stay in the namespace of `Share`, where googletest finds it by argument type.
void PrintTo(const Share& s, std::ostream* os) { *os << s.items << " items on " << s.threads << " threads"; }

class SideBySide : public testing::TestWithParam<Share> {};

TEST_P(SideBySide, DoesEveryItemOnce)
{
    const Share s = GetParam();
    // Items may run on several threads at once, so the counters are atomic; an item done twice
    // shows as 2 instead of being lost in a race.
    std::vector<std::atomic<int>> done(s.items);
    sideBySide(s.items, s.threads, [&](size_t i) { done[i]++; });
    for (size_t i = 0; i < s.items; i++) EXPECT_EQ(done[i], 1) << "item " << i;
}

TEST_P(SideBySide, RethrowsAFailureOnceTheOthersAreDone)
{
    const Share s = GetParam();
    // A failure needs an item to fail, so the share of 0 items is tested with one.
    const size_t items = std::max<size_t>(1, s.items);
    std::vector<std::atomic<int>> done(items);
    const size_t failing = items / 2;
    EXPECT_THROW(sideBySide(items, s.threads,
                            [&](size_t i) {
                                // The throw comes before the count, so the failing item stays at
                                // 0. With 3 items that is item 1, and items 0 and 2 must still be
                                // done.
                                if (i == failing) throw std::runtime_error("item failed");
                                done[i]++;
                            }),
                 std::runtime_error);
    for (size_t i = 0; i < items; i++) EXPECT_EQ(done[i], i == failing ? 0 : 1) << "item " << i;
}

// The edge cases are no items, no threads, and more threads than items.
INSTANTIATE_TEST_SUITE_P(Shares, SideBySide,
                         testing::Values(Share{0, 4}, Share{1, 1}, Share{1, 8}, Share{5, 0}, Share{100, 3},
                                         Share{3, 64}));

TEST(ForChunks, CoversTheItemsInOrderWithoutOverlap)
{
    for (size_t n : {0u, 1u, 5000u, 100003u})
        for (int threads : {1, 3, 16}) {
            const size_t chunks = chunksOf(n, threads);
            // {1, 0} is no valid span, so a chunk that is never run breaks the chain checked
            // below. Each chunk writes only its own slot and needs no lock.
            std::vector<std::pair<size_t, size_t>> spans(chunks, {1, 0});
            EXPECT_EQ(forChunks(n, threads, [&](size_t c, size_t first, size_t last) { spans[c] = {first, last}; }),
                      chunks);
            size_t next = 0;
            for (const auto& [first, last] : spans) {
                EXPECT_EQ(first, next) << n << " items on " << threads << " threads";
                next = last;
            }
            // Together with the check in the loop this proves full cover: each span starts where
            // the one before ended, and the last ends at `n`.
            EXPECT_EQ(next, n) << n << " items on " << threads << " threads";
        }
}

}  // namespace
