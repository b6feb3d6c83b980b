// Field splitting and number parsing, which read whole words: every case sits
// in a buffer whose bytes past the line would change the answer if read.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fields.h"

namespace {

// `text`, then PADDING bytes of `after`.
std::string padded(const std::string& text, char after) { return text + std::string(PADDING, after); }

// Splits `line` with the byte `after` filling the padding. The fields point into `buffer`, so they
// are copied to strings before it goes; `most` may not exceed the 8 slots of the array.
std::vector<std::string> split(const std::string& line, size_t most, char after)
{
    std::string buffer = padded(line, after);
    Field fields[8];
    size_t n = splitFields(buffer.data(), line.size(), fields, most);
    std::vector<std::string> got;
    for (size_t i = 0; i < n; i++) got.push_back(fields[i].str());
    return got;
}

// Some cases are placed on word edges: after 63 blanks, "ab" has its a at byte 63 and its b at
// byte 64, so the field crosses from one 64-byte word to the next.
TEST(SplitFields, RunsOfBlanksSeparateAndLaterFieldsAreLeftAlone)
{
    const std::string long_name(150, 'n');  // a field across two 64-byte words
    struct {
        std::string line;
        size_t most;
        std::vector<std::string> fields;
    } cases[] = {
        {"chr1\t10\t20", 6, {"chr1", "10", "20"}},
        {"  chr1 \t\t10\r20\r", 6, {"chr1", "10", "20"}},
        {"a b c d e f g h", 6, {"a", "b", "c", "d", "e", "f"}},
        {"a b c", 2, {"a", "b"}},
        {" \t\r ", 6, {}},
        {"", 6, {}},
        {"chr1\t5\t" + long_name + "\tx", 6, {"chr1", "5", long_name, "x"}},
        {std::string(63, ' ') + "ab" + std::string(64, '\t') + "c", 6, {"ab", "c"}},
        {std::string(64, 'x'), 6, {std::string(64, 'x')}},
        {std::string(40, 'a') + " b c d e", 6, {std::string(40, 'a'), "b", "c", "d", "e"}},
        {long_name + " " + long_name, 1, {long_name}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(split(c.line, c.most, 'z'), c.fields);  // a field would run on into the padding
        // Blanks after the line must change nothing either, though here a last field is followed
        // by a separator instead of more text.
        EXPECT_EQ(split(c.line, c.most, ' '), c.fields);
    }
}

bool parsed(const std::string& text, int64_t& value, char after)
{
    std::string buffer = padded(text, after);
    return parseDigits(Field{buffer.data(), text.size()}, value);
}

TEST(ParseDigits, WholeNumbersOfEveryLengthAndNothingElse)
{
    std::mt19937_64 random(5);
    // Eighteen digits always fit in an int64_t. The value starts at -1, which no digit string
    // gives, so a parse that succeeds without storing its result is caught.
    for (size_t digits = 1; digits <= 18; digits++) {
        for (int round = 0; round < 200; round++) {
            std::string text;
            for (size_t i = 0; i < digits; i++) text += static_cast<char>('0' + random() % 10);
            int64_t value = -1;
            ASSERT_TRUE(parsed(text, value, '7')) << text;
            EXPECT_EQ(value, std::stoll(text)) << text;
        }
    }
    // The characters / and : stand just either side of the digits in ASCII, and \xb3 is '3' with
    // its top bit set. The bad byte also comes right after 8 or 16 good digits, and 19 digits are
    // refused even where the number would fit.
    const char* refused[] = {"", "-5", "+5", "12a", "1 2", "x", "9/", ":9", "1234567.", "12345678x",
                             "1234567890123456x", "12345678901234567x", "1234567890123456789",
                             "12?4", "3\xb3", "\xf9"};
    // Padding of zeros would turn the empty text into a number if it were read.
    for (const char* text : refused) {
        int64_t value;
        EXPECT_FALSE(parsed(text, value, '0')) << text;
    }
    int64_t value;
    ASSERT_TRUE(parsed("000000000000042", value, '9'));
    EXPECT_EQ(value, 42);
}

}  // namespace
