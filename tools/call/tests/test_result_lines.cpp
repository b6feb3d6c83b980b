// Result lines formatted in place: a line longer than the formatter's own
// buffer (a long contig name) comes out whole, at every length about it.
#include <gtest/gtest.h>

#include <string>

#include "result_lines.h"

namespace {

TEST(Appendf, ALineOfAnyLengthIsAppendedWhole)
{
    for (size_t length : {0, 1, 511, 512, 513, 4000}) {
        const std::string line(length, 'x');
        std::string text = "before\n";
        appendf(text, "%s", line.c_str());
        EXPECT_EQ(text, "before\n" + line) << length;
    }
}

}  // namespace
