// The run's log on a full disk: the failure is kept with its own reason, for
// the error the run ends with, whatever the calls after it left in errno.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "progress.h"

TEST(ProgressLog, KeepsTheReasonOfTheFirstLineTheDiskRefused)
{
    FILE* roomy = std::tmpfile();
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(roomy, nullptr);
    ASSERT_NE(full, nullptr);
    Progress progress;
    progress.logTo(roomy);
    progress.line("#1 fits");
    EXPECT_EQ(progress.logError(), 0);
    progress.logTo(full);
    progress.line("#2 does not fit");
    errno = ENOENT;  // what a later look at a file leaves
    progress.line("#3 nor this");
    EXPECT_EQ(progress.logError(), ENOSPC);
    progress.logTo(nullptr);
    std::fclose(full);
    std::fclose(roomy);
}
