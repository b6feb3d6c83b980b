// A row simulated on threads against the exported simulator window after
// window on the process-wide generator: the same tallies, handed over in
// window order, the stream left at the same place, and a window that cannot
// be simulated reported exactly when the hand-over reaches it; and the job
// beside the row, whose notices and fatal error wait until the row is done.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures.h"
#include "stdout_capture.h"
#include "parallel.h"
#include "random.h"
#include "simulation.h"

namespace {

struct Taken {
    int wi;
    std::vector<struct thresh> tallies;
    bool operator==(const Taken& o) const
    {
        if (wi != o.wi || tallies.size() != o.tallies.size()) return false;
        for (size_t k = 0; k < tallies.size(); k++) {
            const struct thresh &a = tallies[k], &b = o.tallies[k];
            if (a.flag != b.flag || a.count != b.count || a.stop != b.stop || a.avg != b.avg) return false;
        }
        return true;
    }
};

Taken copyOf(int wi, Thresh* ta)
{
    Taken t{wi, {}};
    for (int k = 0; k < N_THRESHES; k++) t.tallies.push_back(*ta[k]);
    return t;
}

// 40 windows of 10 kb: empty ones, single reads, sparse and dense ones (whose
// 50 simulations fill a chunk alone), at full, partial and no mappability.
struct Row {
    std::vector<struct window> records;
    std::vector<Window> row;
    Row()
    {
        const int reads[] = {0, 1, 5, 3000, 200, 0, 1, 40, 2500, 7};
        const long double fractions[] = {1.0L, 0.37L, 0.0L, 0.9L};
        for (int wi = 0; wi < 40; wi++) records.push_back({fractions[wi % 4], reads[wi % 10], NULL});
        for (auto& r : records) row.push_back(&r);
    }
};

void configure()
{
    setTestConfig();
    W_SIZE = 10000;
    N_SIMS = 50;
    READ_LENGTH = 150;
    MAX_GAP = 100;
    MIN_THRESH = 1;
    MAX_THRESH = 12;
    deriveConfig();
}

// The exported simulator window after window, up to (not into) window `until`.
std::vector<Taken> serial(Row& r, unsigned seed, int until, generator::State& after)
{
    std::vector<Taken> taken;
    generator::seed(seed);
    for (int wi = 0; wi < until; wi++) {
        if (getWNReads(r.row[wi]) <= 0) continue;
        Thresh* ta = newThreshArray();
        simulator(r.row[wi], ta);
        taken.push_back(copyOf(wi, ta));
        freeThreshArray(ta);
    }
    after = generator::state;
    return taken;
}

class RowOnThreads : public testing::TestWithParam<int> {};

TEST_P(RowOnThreads, SameTalliesInOrderAndStreamLeftWhereSerialLeavesIt)
{
    configure();
    Row r;
    for (unsigned seed : {1u, 99u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << GetParam() << " threads");
        generator::State serial_after;
        std::vector<Taken> expected = serial(r, seed, (int)r.row.size(), serial_after);
        generator::State stream;
        generator::seed(stream, seed);
        std::vector<Taken> taken;
        parallel::simulateRow(r.row.data(), (int)r.row.size(), GetParam(), stream,
                              [&](int wi, Thresh* ta) { taken.push_back(copyOf(wi, ta)); });
        ASSERT_EQ(taken.size(), expected.size());
        for (size_t i = 0; i < taken.size(); i++) EXPECT_TRUE(taken[i] == expected[i]) << "window " << taken[i].wi;
        generator::State& s = serial_after;
        for (int i = 0; i < 100; i++) ASSERT_EQ(generator::next(stream), generator::next(s));
    }
}

void collect(void* context, int wi, Thresh* ta)
{
    ((std::vector<Taken>*)context)->push_back(copyOf(wi, ta));
}

// The exported row simulation draws from the process-wide generator, as the
// serial pipeline's simulator calls do.
TEST_P(RowOnThreads, ExportedRowDrawsFromTheProcessWideGenerator)
{
    configure();
    Row r;
    generator::State serial_after;
    std::vector<Taken> expected = serial(r, 17, (int)r.row.size(), serial_after);
    generator::seed(17);
    std::vector<Taken> taken;
    EXPECT_EQ(simulateWindows(r.row.data(), (int)r.row.size(), GetParam(), collect, &taken, NULL, NULL), nullptr);
    ASSERT_EQ(taken.size(), expected.size());
    for (size_t i = 0; i < taken.size(); i++) EXPECT_TRUE(taken[i] == expected[i]) << "window " << taken[i].wi;
    for (int i = 0; i < 100; i++) ASSERT_EQ(generator::next(), generator::next(serial_after));
}

TEST_P(RowOnThreads, WindowThatCannotBeSimulatedIsReportedWhenReached)
{
    configure();
    Row r;
    const int bad = 23; // after dense windows, so later chunks are already under way
    r.records[bad].map_fract = 1e12L; // a mappable length beyond any position
    generator::State unused;
    std::vector<Taken> expected = serial(r, 5, bad, unused);
    generator::State stream;
    generator::seed(stream, 5);
    std::vector<Taken> taken;
    try {
        parallel::simulateRow(r.row.data(), (int)r.row.size(), GetParam(), stream,
                              [&](int wi, Thresh* ta) { taken.push_back(copyOf(wi, ta)); });
        FAIL() << "no error for window " << bad;
    } catch (const simulation::WindowError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("simulator: mappable length 1e+16 of a window", 0), 0u) << e.what();
    }
    ASSERT_EQ(taken.size(), expected.size());
    for (size_t i = 0; i < taken.size(); i++) EXPECT_TRUE(taken[i] == expected[i]) << "window " << taken[i].wi;
}

TEST_P(RowOnThreads, ExceptionOfTheReceiverStopsTheRow)
{
    configure();
    Row r;
    generator::State stream;
    generator::seed(stream, 1);
    int calls = 0;
    EXPECT_THROW(parallel::simulateRow(r.row.data(), (int)r.row.size(), GetParam(), stream,
                                       [&](int, Thresh*) {
                                           if (++calls == 3) throw std::runtime_error("stop");
                                       }),
                 std::runtime_error);
    EXPECT_EQ(calls, 3);
}

INSTANTIATE_TEST_SUITE_P(Threads, RowOnThreads, testing::Values(0, 1, 2, 3, 8));

// Prints a report line per window, as the pipeline does.
void report(void*, int wi, Thresh*)
{
    printf("window %d\n", wi);
}

// A control file with two malformed lines, read beside the row.
struct ControlRead {
    FILE* in;
    Starts starts = newStarts();
    bool fail = false; // then a fatal error after the read
};

void readControl(void* context)
{
    ControlRead& c = *(ControlRead*)context;
    getStarts(c.in, c.starts);
    if (c.fail) fatal("Error reading file %s. Program exiting.", "beside.txt");
}

class JobBesideRow : public testing::TestWithParam<bool> {};

TEST_P(JobBesideRow, NoticesFollowTheRowAndAFatalErrorIsHandedBack)
{
    configure();
    Row r;
    ControlRead control;
    control.in = streamOf("r\tN\tU0\t1\t0\t0\tchr1.fa\t100\tF\nmalformed\n"
                                 "r\tN\tU0\t1\t0\t0\tchr1.fa\t50\tF\n\n");
    control.fail = GetParam();
    std::string expected;
    for (int wi = 0; wi < (int)r.row.size(); wi++)
        if (getWNReads(r.row[wi]) > 0) expected += "window " + std::to_string(wi) + "\n";
    expected += repeated("Error reading Input file. Line skipped.", 2);
    const char* failure = NULL;
    std::string out = stdoutOf([&] {
        generator::seed(3);
        failure = simulateWindows(r.row.data(), (int)r.row.size(), 3, report, NULL, readControl, &control);
    });
    EXPECT_EQ(out, expected);
    EXPECT_GT(control.starts->nps, 0); // the job ran to its end, or to its fatal error
    if (control.fail)
        EXPECT_STREQ(failure, "Error reading file beside.txt. Program exiting.");
    else
        EXPECT_EQ(failure, nullptr);
    freeStarts(control.starts);
    fclose(control.in);
}

INSTANTIATE_TEST_SUITE_P(EndsWithAFatalError, JobBesideRow, testing::Bool());

TEST(ThreadsFor, PositiveRequestIsKeptOtherwiseEveryAvailableCore)
{
    EXPECT_EQ(parallel::threadsFor(3), 3);
    EXPECT_GE(parallel::threadsFor(0), 1);
}

} // namespace
