// Line reading of plain, gzip and BGZF text, where lines cross the reader's
// buffer and htslib's blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "failure.h"
#include "fixtures.h"
#include "text.h"

namespace {

// Split at every newline, a carriage return before one dropped, nothing after
// a final newline.
std::vector<std::string> linesIn(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = nl == std::string::npos ? text.size() : nl + 1;
    }
    return lines;
}

std::vector<std::string> linesRead(const std::string& path)
{
    std::vector<std::string> lines;
    LineReader in(path);
    while (in.next()) lines.emplace_back(in.line());
    return lines;
}

TEST(LineReader, EveryEncodingGivesTheLinesOfTheText)
{
    // Enough lines to refill the buffer many times, CRLF endings, empty lines,
    // a line longer than the buffer and a last line without its newline.
    std::string text;
    for (int i = 0; i < 60000; i++) {
        text += "chr" + std::to_string(i % 7) + "\t" + std::to_string(i) + (i % 5 == 0 ? "\r\n" : "\n");
        if (i == 20000) text += std::string(700000, 'x') + "\n";
        if (i == 30000) text += "\n\r\n";
    }
    text += "last line\twithout a newline";
    TempDir tmp;
    writeText(tmp.path("plain.txt"), text);
    writeGzip(tmp.path("text.gz"), text);
    writeBgzf(tmp.path("blocks.gz"), text, 1000);
    std::vector<std::string> expected = linesIn(text);
    for (const char* name : {"plain.txt", "text.gz", "blocks.gz"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(linesRead(tmp.path(name)), expected);
    }
}

TEST(LineReader, ACutGzipFileFailsAfterItsLastWholeLine)
{
    std::string text;
    for (int i = 0; i < 100000; i++) text += "line " + std::to_string(i) + "\n";
    TempDir tmp;
    const std::string path = tmp.path("cut.gz");
    writeGzip(path, text);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    int64_t whole = 0;  // lines given, each checked to be whole
    try {
        LineReader in(path);
        while (in.next()) {
            ASSERT_EQ(in.line(), "line " + std::to_string(whole));
            whole++;
        }
        ADD_FAILURE() << "no error";
    } catch (const PrepError& e) {
        EXPECT_EQ(std::string(e.what()),
                  path + ": read error after line " + std::to_string(whole) + " (truncated or corrupt file?)");
    }
    EXPECT_GT(whole, 1000);
}

TEST(LineReader, GzipMembersReadAsOneTextAndADamagedOneFails)
{
    // Members joined as `cat a.gz b.gz` makes them, a line split between two;
    // then the same with one byte of a member's checksum changed.
    std::string text, joined;
    size_t first_end = 0;
    TempDir tmp;
    for (int m = 0; m < 3; m++) {
        std::string part;
        for (int i = 0; i < 20000; i++) part += "chr1\t" + std::to_string(m * 20000 + i) + "\n";
        part += m < 2 ? "a line split between members, " : "the end\n";
        writeGzip(tmp.path("member.gz"), part);
        joined += readText(tmp.path("member.gz"));
        if (m == 0) first_end = joined.size();
        text += part;
    }
    writeText(tmp.path("joined.gz"), joined);
    EXPECT_EQ(linesRead(tmp.path("joined.gz")), linesIn(text));

    joined[first_end - 5] ^= 1;  // in the first member's CRC-32
    writeText(tmp.path("damaged.gz"), joined);
    try {
        linesRead(tmp.path("damaged.gz"));
        ADD_FAILURE() << "no error";
    } catch (const PrepError& e) {
        EXPECT_NE(std::string(e.what()).find(tmp.path("damaged.gz") + ": read error after line "), std::string::npos)
            << e.what();
    }
}

TEST(LineReader, RefusesAFileThatIsNoText)
{
    TempDir tmp;
    const std::string path = tmp.path("reads.cram");
    writeAlignments(path, "@SQ\tSN:chr1\tLN:1000\nr\t0\tchr1\t1\t60\t4M\t*\t0\t0\tACGT\t*\n", "wc");
    try {
        LineReader in(path);
        ADD_FAILURE() << "no error";
    } catch (const PrepError& e) {
        EXPECT_EQ(std::string(e.what()), path + ": cannot be read as text (plain, gzip or bgzip)");
    }
}

TEST(PutInt, WritesEveryMagnitudeAsDecimal)
{
    std::vector<int64_t> values = {0, 7, INT64_MAX, INT64_MIN, -1, -10, -99};
    for (int64_t p = 1; p <= INT64_MAX / 10; p *= 10) values.insert(values.end(), {p - 1, p, p + 1, 10 * p - 1});
    std::mt19937_64 random(3);
    for (int i = 0; i < 1000; i++) values.push_back(static_cast<int64_t>(random() >> (random() % 64)));
    for (int64_t v : values) {
        char text[24];
        std::string written(text, static_cast<size_t>(putInt(text, v) - text));
        EXPECT_EQ(written, std::to_string(v));
    }
}

}  // namespace
