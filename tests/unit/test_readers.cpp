// The aligned-read readers of the sample (window counts and listed starts) and
// of the control (every start), on small fixture files.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "brenvik.h"
#include "fixtures.h"
#include "row_inputs.h"
#include "stdout_capture.h"

namespace {

// Each reader has its own message, so the stdout comparison also fails if one reader prints the
// other's text.
const char* const SAMPLE_ERROR = "Error reading Eland file. Line skipped.";
const char* const CONTROL_ERROR = "Error reading Input file. Line skipped.";

// One uniquely aligned read in the result layout.
std::string read(const std::string& sequence, const std::string& pos, const std::string& strand)
{
    // Position is the eighth field and strand the ninth. The two fields after the strand are there
    // so that a reader has a rest of line to pass over.
    return "r1\t" + sequence + "\tU0\t1\t0\t0\tchr1.fa\t" + pos + "\t" + strand + "\t..\t26A\n";
}

// With READ_LENGTH 200, a reverse read of these 36 bases starts 164 before its position: 1000 + 36
// - 200 = 836.
const std::string S36(36, 'A');

// One input file with what both readers must make of it. The sample list can be shorter than the
// control list, because it leaves out starts that no window takes.
struct Case {
    const char* what;
    std::string file;
    // Holds starts above -W_SIZE and below W_SIZE * W_PER_C. With this geometry -64 stays, while
    // -1000 and 10000 go.
    std::vector<int> sampleStarts;    // sorted
    std::map<int, int> windowReads;   // window -> n_reads; others 0
    std::vector<int> controlStarts;   // sorted
    // Lines reported as unreadable, the same number for both readers. A start outside the windows
    // is not an error: the case with two starts at -1000 expects 0.
    int errors;
};

// READ_LENGTH 200, 10 windows of 1000 bases.
const Case CASES[] = {
    {"forward and reverse starts", read(S36, "1000", "F") + read(S36, "1000", "R"), {836, 1000}, {{0, 1}, {1, 1}},
     {836, 1000}, 0},
    {"a start just before 0 falls in window 0", read(S36, "100", "R"), {-64}, {{0, 1}}, {-64}, 0},
    {"a start of -W_SIZE or less is only listed by the control", read(S36, "-836", "R") + read(S36, "-1000", "F"),
     {}, {}, {-1000, -1000}, 0},
    {"the chromosome's last base and one past it", read(S36, "9999", "F") + read(S36, "10000", "F"), {9999},
     {{9, 1}}, {9999, 10000}, 0},
    {"starts come out sorted, duplicates kept",
     read(S36, "5000", "F") + read(S36, "2000", "F") + read(S36, "5000", "F") + read(S36, "2164", "R"),
     {2000, 2000, 5000, 5000}, {{2, 2}, {5, 2}}, {2000, 2000, 5000, 5000}, 0},
    {"the sequence length moves a reverse read", read("ACG", "3000", "R") + read(std::string(98, 'C'), "3000", "R"),
     {2803, 2898}, {{2, 2}}, {2803, 2898}, 0},
    {"strands other than F and R, lower case too",
     read(S36, "1000", "f") + read(S36, "1000", "r") + read(S36, "1000", "X") + read(S36, "1500", "F"), {1500},
     {{1, 1}}, {1500}, 3},
    {"only the strand's first character counts", read(S36, "1000", "Forward"), {1000}, {{1, 1}}, {1000}, 0},
    {"a short line takes the next line down with it",
     "r1\tACGT\tNM\t0\t0\t0\n" + read(S36, "1000", "F") + read(S36, "2000", "F"), {2000}, {{2, 1}}, {2000}, 1},
    {"a line ending at its position takes its strand from the next line",
     "r1 " + S36 + " U0 1 0 0 chr1.fa 1000\nF anything\n" + read(S36, "2000", "F"), {1000, 2000}, {{1, 1}, {2, 1}},
     {1000, 2000}, 0},
    {"and loses that next line when it starts with another character",
     "r1 " + S36 + " U0 1 0 0 chr1.fa 1000\n" + read(S36, "2000", "F") + read(S36, "3000", "F"), {3000}, {{3, 1}},
     {3000}, 1},
    {"a sequence over 98 characters shifts the fields", read(std::string(99, 'A'), "1000", "F") + read(S36, "2000", "F"),
     {2000}, {{2, 1}}, {2000}, 1},
    {"a fractional position", read(S36, "1000.5", "F") + read(S36, "2000", "F"), {2000}, {{2, 1}}, {2000}, 1},
    {"blank lines, leading blanks, CRLF, no final newline",
     "\n\n   r1 " + S36 + " U0 1 0 0 chr1.fa 1000 F\r\n\nr2 " + S36 + " U0 1 0 0 chr1.fa 2000 R", {1000, 1836},
     {{1, 2}}, {1000, 1836}, 0},
    {"white space after the last record", read(S36, "1000", "F") + "\n  \n", {1000}, {{1, 1}}, {1000}, 1},
    {"empty file", "", {}, {}, {}, 0},
    {"positions near the 32-bit limits",
     read(S36, "2147483647", "F") + read(S36, "-2147483648", "R") + read(S36, "2147483648", "F"), {}, {},
     {-2147483647 - 1, 2147483484, 2147483647}, 0},
};

// The geometry every case of the table is written for.
void setReaderConfig()
{
    // The general test settings go in first so that the three sizes below replace theirs.
    // deriveConfig runs last, once these sizes are set.
    setTestConfig();
    READ_LENGTH = 200;
    W_SIZE = 1000;
    // Must agree with the `Window row[10]` arrays in the tests. Ten windows of 1000 make 9999 the
    // last position that belongs to a window.
    W_PER_C = 10;
    deriveConfig();
}

} // namespace

// Runs the sample reader on each case and checks its four effects: the file read to its end, the
// messages printed, the starts listed and the count of every window.
TEST(AlignedReads, SampleReaderCountsAndListsTheStartsInItsWindows)
{
    setReaderConfig();
    for (const Case& c : CASES) {
        Window row[10];
        for (Window& w : row) w = newWindow();
        Starts starts = newStarts();
        FILE* in = streamOf(c.file);
        std::string out = stdoutOf([&] { getNreadsStarts(in, row, starts); });
        // The reader has to reach the end of the file even after bad lines; this must be looked at
        // before the stream is closed.
        EXPECT_EQ(restOf(in), "") << c.what;
        fclose(in);
        EXPECT_EQ(out, repeated(SAMPLE_ERROR, c.errors)) << c.what;
        EXPECT_EQ(std::vector<int>(starts->ps, starts->ps + starts->nps), c.sampleStarts) << c.what;
        for (int wi = 0; wi < W_PER_C; wi++) {
            // A window missing from the map must have a count of 0, so a read counted in the wrong
            // window fails twice: once where it landed and once where it is missing.
            auto found = c.windowReads.find(wi);
            EXPECT_EQ(getWNReads(row[wi]), found == c.windowReads.end() ? 0 : found->second) << c.what << ", window " << wi;
        }
        freeStarts(starts);
        for (Window w : row) free(w);
    }
}

// The same files through the control reader, which has no row to fill and so keeps starts on both
// sides of the windows, such as -1000 and 10000.
TEST(AlignedReads, ControlReaderListsEveryStart)
{
    setReaderConfig();
    for (const Case& c : CASES) {
        Starts starts = newStarts();
        FILE* in = streamOf(c.file);
        std::string out = stdoutOf([&] { getStarts(in, starts); });
        fclose(in);
        EXPECT_EQ(out, repeated(CONTROL_ERROR, c.errors)) << c.what;
        EXPECT_EQ(std::vector<int>(starts->ps, starts->ps + starts->nps), c.controlStarts) << c.what;
        freeStarts(starts);
    }
}

// Every read's start handed over in memory (the control's list, which keeps
// them all) fills the row as the readers fill it from the file.
TEST(AlignedReads, StartsHandedOverInMemoryFillTheRowAsTheReadersDo)
{
    setReaderConfig();
    for (const Case& c : CASES) {
        // The control's expected list serves as input because it still has the starts the sample
        // must drop. It arrives sorted, unlike the reads in some of the files.
        const std::vector<int32_t> every(c.controlStarts.begin(), c.controlStarts.end());
        Window row[10];
        for (Window& w : row) w = newWindow();
        Starts sample = newStarts(), control = newStarts();
        // Has to do the window filtering itself: given 9999 and 10000, it lists 9999 alone and
        // counts one read in window 9.
        loadSampleStarts(row, sample, every);
        loadStarts(control, every);
        EXPECT_EQ(std::vector<int>(sample->ps, sample->ps + sample->nps), c.sampleStarts) << c.what;
        EXPECT_EQ(std::vector<int>(control->ps, control->ps + control->nps), c.controlStarts) << c.what;
        for (int wi = 0; wi < W_PER_C; wi++) {
            auto found = c.windowReads.find(wi);
            EXPECT_EQ(getWNReads(row[wi]), found == c.windowReads.end() ? 0 : found->second) << c.what << ", window " << wi;
        }
        freeStarts(sample);
        freeStarts(control);
        for (Window w : row) free(w);
    }
}
