// The decompression threads each file gets: the run's threads split between
// the files read at once, none where a file's share is one thread.
#include <gtest/gtest.h>

#include "decode_pool.h"

namespace {

TEST(DecodePool, TheThreadsSplitBetweenTheReaders)
{
    struct {
        int threads, readers, per_file;
    } cases[] = {{1, 1, 0}, {2, 2, 0}, {3, 2, 0}, {1, 2, 0}, {2, 1, 2}, {4, 2, 2}, {15, 2, 7}, {15, 1, 15}};
    for (const auto& c : cases)
        EXPECT_EQ(DecodePool(c.threads, c.readers).perFile(), c.per_file) << c.threads << " " << c.readers;
}

}  // namespace
