// The fatal error and the checked allocators end the process with status 1
// and their message on standard error.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "brenvik.h"

TEST(Fatal, PrintsFormattedMessageAndNewlineThenExitsWithOne)
{
    EXPECT_EXIT(fatal("Error opening file %s. Program exiting.", "x.txt"), testing::ExitedWithCode(1),
                "^Error opening file x\\.txt\\. Program exiting\\.\n$");
}

TEST(Fatal, EmbeddedNewlinePrintsTwoLines)
{
    EXPECT_EXIT(fatal("Error opening file %s for output.\nProgram can create files but not directories. "
                      "Program exiting.",
                      "out/x"),
                testing::ExitedWithCode(1),
                "^Error opening file out/x for output\\.\nProgram can create files but not directories\\. "
                "Program exiting\\.\n$");
}

TEST(Fatal, FlushesOpenStreamsOnExit)
{
    char path[] = "/tmp/brenvik_fatal_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    EXPECT_EXIT(
        {
            FILE* f = fdopen(fd, "w");
            fputs("kept", f); // still buffered when fatal runs
            fatal("stop");
        },
        testing::ExitedWithCode(1), "^stop\n$");
    FILE* f = fopen(path, "r");
    char buf[16] = {0};
    ASSERT_NE(fgets(buf, sizeof buf, f), nullptr);
    fclose(f);
    remove(path);
    EXPECT_STREQ(buf, "kept");
}

TEST(SafeAlloc, ReturnsUsableBlocks)
{
    int* block = (int*)safe_malloc(4 * sizeof(int));
    for (int i = 0; i < 4; i++) block[i] = i;
    block = (int*)safe_realloc(block, 1000 * sizeof(int));
    EXPECT_EQ(block[3], 3); // contents survive the move
    free(block);
    void* fresh = safe_realloc(nullptr, 16); // a null block is allocated anew
    EXPECT_NE(fresh, nullptr);
    free(fresh);
}

// The message is the last line; a sanitizer runtime may warn before it.
TEST(SafeAlloc, FailedAllocationIsFatal)
{
    EXPECT_EXIT(safe_malloc(SIZE_MAX / 2), testing::ExitedWithCode(1), "(^|\n)safe_malloc: Out of memory\n$");
    EXPECT_EXIT(safe_realloc(nullptr, SIZE_MAX / 2), testing::ExitedWithCode(1),
                "(^|\n)safe_realloc: Out of memory\n$");
}
