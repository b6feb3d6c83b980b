// Values must come back from a key <tab> value line exactly as they went in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "values.h"

TEST(Values, EveryValueReadsBackFromOneLine)
{
    for (const std::string value : {"", "plain", "a\tb", "line\nbreak\r", "C:\\dir\\t", "\\", "ends in \\",
                                    "\\\\t", "tab at end\t"}) {
        std::string line = escapedValue(value);
        EXPECT_EQ(line.find_first_of("\t\n\r"), std::string::npos) << line;
        EXPECT_EQ(unescapedValue(line), value) << line;
    }
    // A hand-edited line may end in a lone backslash: it stays as written.
    EXPECT_EQ(unescapedValue("ends in \\"), "ends in \\");
}

TEST(Values, NumbersAreShortestAndExact)
{
    EXPECT_EQ(shortestNumber(0.05), "0.05");
    EXPECT_EQ(shortestNumber(1e-7), "1e-07");
    EXPECT_EQ(shortestNumber(250), "250");
    for (double value : {0.1 + 0.2, 1.0 / 3, 6.02214076e23, 5e-324})
        EXPECT_EQ(std::strtod(shortestNumber(value).c_str(), nullptr), value) << shortestNumber(value);
}
