// Chromosome numbers and names, and the line skipper.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "brenvik.h"
#include "fixtures.h"

// Copies the name and frees the engine's allocation, so callers compare plain strings. A null
// result becomes the text "<null>", which no real name equals.
static std::string nameOf(int cnum)
{
    String name = getCname(cnum);
    if (name == nullptr) return "<null>";
    std::string copy = name;
    free(name);
    return copy;
}

TEST(ChromosomeNames, EveryNumberMapsToItsNameAndBack)
{
    setTestConfig(); // range 1..25
    for (int cnum = 1; cnum <= 25; cnum++) {
        std::string expected = cnum <= 22 ? "chr" + std::to_string(cnum) : cnum == 23 ? "chrX" : cnum == 24 ? "chrY" : "chrM";
        EXPECT_EQ(nameOf(cnum), expected);
        std::string name = expected;
        // Taking the address of the first character gives a writable pointer, which a string
        // literal would not.
        EXPECT_EQ(getCnum(&name[0]), cnum) << name;
    }
}

TEST(ChromosomeNames, NumbersWithoutANameGiveNull)
{
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, and the
    // list needs one common type.
    for (int cnum : {-3, 0, 26, 1000, -2147483647 - 1, 2147483647}) EXPECT_EQ(nameOf(cnum), "<null>") << cnum;
}

TEST(ChromosomeNames, ToStringOnlyForOneToTwentyTwo)
{
    struct Case { int num; const char* text; };
    for (Case c : {Case{0, nullptr}, Case{23, nullptr}, Case{-1, nullptr}, Case{7, "7"}, Case{21, "21"},
                   Case{10, "10"}}) {
        String s = toString(c.num);
        if (c.text == nullptr) {
            EXPECT_EQ(s, nullptr) << c.num;
        } else {
            ASSERT_NE(s, nullptr);
            EXPECT_STREQ(s, c.text);
            free(s);
        }
    }
}

// At most two characters after the lowercase "chr" count, so "chr123" reads as 12 and "chr1.fa" as
// 1. The number must then lie in the configured range: "chrX" is 23, accepted in 1..24 but
// rejected in 24..25.
TEST(ChromosomeNames, NamesReadByTheirFirstTwoCharactersWithinTheRange)
{
    struct Case { int min, max; const char* name; int cnum; };
    const Case cases[] = {
        {1, 25, "chrM", 25},   {1, 25, "chrY", 24},   {1, 25, "chr05", 5},       {1, 25, "Chr1", -1},
        {1, 25, "chr.1", -1},  {1, 25, "chr", -1},    {1, 25, "chrUn", -1},      {1, 25, "chr7_random", 7},
        {1, 25, "chrX_random", 23}, {1, 25, "chr1.fa", 1}, {1, 25, "chr123", 12}, {1, 25, "chrx", -1},
        {1, 25, "chr23", 23},  {1, 25, "chr0", -1},   {1, 25, "chr-1", -1},      {1, 25, "xchr1", -1},
        {1, 24, "chrM", -1},   {1, 24, "chrX", 23},   {24, 25, "chrX", -1},      {24, 25, "chr3", -1},
        {24, 25, "chrM", 25},  {5, 5, "chr5", 5},     {5, 5, "chr6", -1},
    };
    setTestConfig();
    // Each case overwrites the global range and the last leaves it at 5..5, so a later test that
    // depends on the range has to set it itself.
    for (const Case& c : cases) {
        MIN_CNUM = c.min;
        MAX_CNUM = c.max;
        std::string name = c.name;
        EXPECT_EQ(getCnum(&name[0]), c.cnum) << c.name << " in " << c.min << ".." << c.max;
    }
}

TEST(LineSkipping, ConsumesThroughTheNextNewlineOrToTheEnd)
{
    struct Case { std::string input; std::string left; };
    // The explicit length 15 keeps the embedded nul and what follows it; built from the bare
    // literal, the string would end after "nul". The 100000-character line checks that length does
    // not limit the skip.
    const Case cases[] = {
        {"abc\ndef", "def"},
        {std::string(100, 'x') + "\nnext", "next"},
        {std::string(100000, 'y') + "\nnext", "next"},
        {"\nsecond\n", "second\n"},
        {"no newline at the end", ""},
        {"", ""},
        {std::string("nul\0inside\nrest", 15), "rest"},
        {"crlf\r\nrest", "rest"},
    };
    for (const Case& c : cases) {
        FILE* in = streamOf(c.input);
        getNewline(in);
        EXPECT_EQ(restOf(in), c.left);
        fclose(in);
    }
}

TEST(LineSkipping, AtTheEndConsumesNothingAndStaysAtTheEnd)
{
    FILE* in = streamOf("x");
    // Reading the only character does not yet meet the end of the stream. The first skip discovers
    // it, and the second starts with it already reached.
    getc(in);
    getNewline(in);
    EXPECT_EQ(getc(in), EOF);
    getNewline(in);
    EXPECT_EQ(getc(in), EOF);
    fclose(in);
}
