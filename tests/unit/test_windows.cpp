// The window array, its accessors and the mappability reader.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "brenvik.h"
#include "fixtures.h"
#include "stdout_capture.h"

namespace {

// The tests expect exactly this text on standard output, once per failed scan, so a change to the
// reader's wording has to be made here too.
const char* const MAP_ERROR = "Error reading mappability file. Line skipped.";

// Chromosomes 2..23 (chrX) in 10 windows of 10000 bases.
void setMapConfig()
{
    setTestConfig();
    MIN_CNUM = 2;
    MAX_CNUM = 23;
    W_SIZE = 10000;
    W_PER_C = 10;
    // Derived values are refreshed after the overrides. With chromosomes 2 to 23 there are 22
    // rows, and chromosome c sits in row c - MIN_CNUM, so chrX is row 21.
    deriveConfig();
}

} // namespace

TEST(WindowArray, EveryWindowOfTheRangeStartsEmpty)
{
    setMapConfig();
    Window** wa = newWA();
    for (int row = 0; row < N_CHRS; row++)
        for (int wi = 0; wi < W_PER_C; wi++) {
            Window w = wa[row][wi];
            EXPECT_EQ(getWMapFract(w), 0.0);
            EXPECT_EQ(getWNReads(w), 0);
            EXPECT_EQ(w->counts, nullptr);
        }
    freeWA(wa);
}

TEST(WindowArray, CountsAreReadByThresholdAndOnlyWithinTheRange)
{
    setTestConfig();
    MIN_THRESH = 3;
    MAX_THRESH = 5;
    deriveConfig();
    Window w = newWindow();
    // A new window has no counts yet, so even a threshold inside the range must end the process.
    EXPECT_DEATH(getWCount(w, 3), "no count for threshold 3");
    int counts[] = {7, 8, 9};
    w->counts = counts;
    // Entry 0 belongs to MIN_THRESH: threshold 3 reads counts[0], which is 7, and threshold 5
    // reads counts[2], which is 9.
    EXPECT_EQ(getWCount(w, 3), 7);
    EXPECT_EQ(getWCount(w, 5), 9);
    // 2 and 6 lie just outside the range. INT_MIN is there because subtracting MIN_THRESH from it
    // before checking the range would overflow.
    for (int thresh : {2, 6, INT_MIN, INT_MAX}) EXPECT_DEATH(getWCount(w, thresh), "no count for threshold");
    // Only the window is freed, because its counts point at an array on this test's stack.
    free(w);
}

TEST(Mappability, RecordsFillTheirWindowsAndEverythingElseIsDropped)
{
    struct Case {
        const char* what;
        std::string file;
        std::map<std::pair<int, int>, double> fractions; // (chromosome, window) -> fraction; others stay 0
        int errors;
    };
    // Fractions are count / W_SIZE, so 2500 gives 0.25. Fields are scanned without regard to line
    // ends: in "chr2 1" the count is looked for in the next line, meets "chr3" and fails, and the
    // rest of that line is skipped, which makes one error for two lines. A name takes at most five
    // characters, so "chr123 5000 9" reads as chr12, window 3, count 5000. The index 4294967297 is
    // 2^32 + 1, whose low 32 bits are 1.
    const Case cases[] = {
        {"one record", "chr2 7 2500\n", {{{2, 7}, 0.25}}, 0},
        {"first chromosome of the range is row 0", "chr2 0 5000\nchrX 9 5000\n", {{{2, 0}, 0.5}, {{23, 9}, 0.5}}, 0},
        {"window indices outside 0..W_PER_C-1", "chr3 10 2500\nchr3 9 5000\nchr3 -1 2500\n", {{{3, 9}, 0.5}}, 0},
        {"indices near the 32-bit limits", "chr3 2147483647 1\nchr3 -2147483648 1\n", {}, 0},
        {"an index past 32 bits keeps its low bits", "chr3 4294967297 5000\n", {{{3, 1}, 0.5}}, 0},
        {"chromosomes outside the range or unknown", "chr1 1 5000\nchrY 1 5000\nchrM 1 5000\nchrUn 1 5000\nfoo 1 5\n",
         {}, 0},
        {"names are read by their beginning", "chr7_ 1 5000\nchr5. 2 2500\n", {{{7, 1}, 0.5}, {{5, 2}, 0.25}}, 0},
        {"a long name token lends its rest to the window index", "chr123 5000 9\n", {{{12, 3}, 0.5}}, 0},
        {"a name longer than five characters fails the scan", "chr10_random 1 5000\nchr3 1 5000\n",
         {{{3, 1}, 0.5}}, 1},
        {"a two-field line takes the next line down with it", "chr2 1\nchr3 2 5000\nchr4 3 5000\n",
         {{{4, 3}, 0.5}}, 1},
        {"blank lines, CRLF, tabs, extra fields, no final newline",
         "\n\n  chr2\t1\t5000 x y\r\n\nchr2 2 2500\r\nchr2 3 7500", {{{2, 1}, 0.5}, {{2, 2}, 0.25}, {{2, 3}, 0.75}}, 0},
        {"white space after the last record", "chr2 1 5000\n\n", {{{2, 1}, 0.5}}, 1},
        {"only white space", " \t\n", {}, 1},
        {"empty file", "", {}, 0},
        {"counts above W_SIZE and negative counts are kept", "chr2 1 15000\nchr2 2 -5000\n",
         {{{2, 1}, 1.5}, {{2, 2}, -0.5}}, 0},
        {"the later record for a window wins", "chr2 1 2500\nchr2 1 7500\n", {{{2, 1}, 0.75}}, 0},
        {"a fractional count is read up to the point", "chr2 1 5000.9 7\n", {{{2, 1}, 0.5}}, 0},
        {"a malformed count", "chr2 1 x\nchr2 2 -\nchr2 3 2500\n", {{{2, 3}, 0.25}}, 2},
    };
    setMapConfig();
    for (const Case& c : cases) {
        // Each case gets a fresh array, so no fraction from an earlier case can hide a missing
        // record.
        Window** wa = newWA();
        FILE* in = streamOf(c.file);
        std::string out = stdoutOf([&] { getMapFracts(in, wa); });
        EXPECT_EQ(out, repeated(MAP_ERROR, c.errors)) << c.what;
        // The reader must have consumed the whole stream, also after a bad line.
        EXPECT_EQ(restOf(in), "") << c.what;
        fclose(in);
        // All windows are compared, not just the expected ones, so a record stored in the wrong
        // place shows up as well.
        for (int cnum = MIN_CNUM; cnum <= MAX_CNUM; cnum++)
            for (int wi = 0; wi < W_PER_C; wi++) {
                auto found = c.fractions.find({cnum, wi});
                double expected = found == c.fractions.end() ? 0.0 : found->second;
                EXPECT_EQ(getWMapFract(wa[cnum - MIN_CNUM][wi]), expected) << c.what << ": chr " << cnum << " window " << wi;
            }
        freeWA(wa);
    }
}

TEST(Mappability, FractionIsTheExtendedQuotient)
{
    setMapConfig();
    // A third has no exact binary form, so where long double is wider than double the two
    // quotients differ. The 10000-base windows are replaced for this one division.
    W_SIZE = 3;
    Window** wa = newWA();
    FILE* in = streamOf("chr2 0 1\n");
    getMapFracts(in, wa);
    fclose(in);
    EXPECT_EQ(wa[0][0]->map_fract, 1.0L / 3.0L); // not the double quotient widened
    freeWA(wa);
}
