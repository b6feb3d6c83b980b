// Tracks written from coverage counted base by base, read back with libBigWig
// and zlib, must give every base its depth; bad input ends in an error naming
// the file and leaves no file behind.
#include "fixture.h"
#include "fixtures.h"

#include <bigWig.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

namespace {

// Per contig, per base: the value the file holds, 0 where it holds none.
using Depths = std::vector<std::vector<float>>;

Depths readBigWig(const std::string& path, const std::vector<TrackContig>& contigs)
{
    bwInit(1 << 17);
    bigWigFile_t* bw = bwOpen(path.c_str(), nullptr, "r");
    if (bw == nullptr) throw std::runtime_error("cannot open " + path);
    EXPECT_EQ(bw->cl->nKeys, static_cast<int64_t>(contigs.size()));
    Depths depth;
    // The EXPECT above does not stop the test, so the loop is bounded by both counts to keep
    // contigs[i] in range when they differ.
    for (int64_t i = 0; i < bw->cl->nKeys && i < static_cast<int64_t>(contigs.size()); i++) {
        EXPECT_EQ(bw->cl->chrom[i], contigs[i].name);
        EXPECT_EQ(bw->cl->len[i], contigs[i].length);
        std::vector<float> values(bw->cl->len[i], 0.0f);
        // The last argument asks for every base, with NaN where the file holds nothing, so the
        // result is as long as the contig. A null result leaves the contig's zeros as they are.
        bwOverlappingIntervals_t* got = bwGetValues(bw, bw->cl->chrom[i], 0, bw->cl->len[i], 1);
        if (got != nullptr) {
            EXPECT_EQ(got->l, bw->cl->len[i]);
            for (uint32_t b = 0; b < got->l && b < values.size(); b++)
                if (!std::isnan(got->value[b])) values[b] = got->value[b];
            bwDestroyOverlappingIntervals(got);
        }
        depth.push_back(std::move(values));
    }
    bwClose(bw);
    return depth;
}

std::string gunzip(const std::string& path)
{
    gzFile f = gzopen(path.c_str(), "rb");
    if (f == nullptr) throw std::runtime_error("cannot open " + path);
    std::string text;
    char buffer[4096];
    // gzread returns 0 at the end of the data and a negative number on an error; either ends the
    // loop.
    for (int n; (n = gzread(f, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    gzclose(f);
    return text;
}

// Starts from all zeros and fills in the bases each line covers, so a base no line names reads as
// 0, the same as in readBigWig().
Depths readBedGraph(const std::string& path, const std::vector<TrackContig>& contigs)
{
    Depths depth;
    for (const TrackContig& c : contigs) depth.emplace_back(static_cast<size_t>(c.length), 0.0f);
    std::istringstream lines(gunzip(path));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "track type=bedGraph");
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, value;
        uint32_t start = 0, end = 0;
        fields >> name >> start >> end >> value;
        size_t contig = 0;
        while (contig < contigs.size() && contigs[contig].name != name) contig++;
        // A line with an unknown name or an end past its contig would index outside depth in the
        // loop below, so it throws instead.
        if (contig == contigs.size() || end > contigs[contig].length) throw std::runtime_error("bad line " + line);
        // strtof rounds the text straight to a float, so a value printed with enough digits comes
        // back bit for bit and can be compared exactly.
        for (uint32_t b = start; b < end; b++) depth[contig][b] = std::strtof(value.c_str(), nullptr);
    }
    return depth;
}

Depths readTrack(const std::string& path, TrackFormat format, const std::vector<TrackContig>& contigs)
{
    return format == TrackFormat::BigWig ? readBigWig(path, contigs) : readBedGraph(path, contigs);
}

const char* extension(TrackFormat format) { return format == TrackFormat::BigWig ? "bw" : "bedGraph.gz"; }

}  // namespace

// gtest finds PrintTo through the namespace of the argument's type, which is why this one stands
// outside the unnamed namespace.
void PrintTo(TrackFormat format, std::ostream* os) { *os << extension(format); }

namespace {

struct RoundTrip {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
    // must differ between cases.
    const char* name;
    TrackFormat format;
    float scale;    // 1 for read counts, a fraction for a control scaled to the ChIP
    bool perBase;   // runs handed over one base each, so the writer joins them
};

// Without this gtest would show a case as the raw bytes of the struct.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class TrackRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Hands the fixture's coverage to the writer, either as joined runs or one base at a time, and
// reads the file back through a separate reader. The comparison is exact, also for scaled values,
// so neither format may lose a bit of a float.
TEST_P(TrackRoundTrip, EveryBaseReadsBackItsDepth)
{
    const RoundTrip& c = GetParam();
    TempDir dir;
    std::string path = dir.path(std::string("track.") + extension(c.format));
    std::vector<TrackContig> contigs = fixtureContigs();
    Depths depth = countCoverage(contigs, fixtureReads(), c.scale);

    auto track = TrackWriter::open(path, c.format, contigs);
    for (size_t i = 0; i < contigs.size(); i++) {
        if (i == 1) continue;  // the contig without reads is never added
        std::vector<TrackRun> runs;
        if (c.perBase)
            for (uint32_t b = 0; b < depth[i].size(); b++) runs.push_back({b, b + 1, depth[i][b]});
        else
            runs = runsOf(depth[i]);
        track->add(i, runs);
    }
    track->close();

    // The contig that was never added takes part in the comparison too: its depths are all 0, and
    // so must be what is read.
    Depths got = readTrack(path, c.format, contigs);
    ASSERT_EQ(got.size(), depth.size());
    for (size_t i = 0; i < depth.size(); i++)
        for (size_t b = 0; b < depth[i].size(); b++)
            ASSERT_EQ(got[i][b], depth[i][b]) << contigs[i].name << " base " << b;
    // Base 300 of contig_3 lies under reads 200-301 and 300-301, so its depth is 2. An end that is
    // off by one would show here.
    EXPECT_EQ(got[2].back(), 2 * c.scale) << "the contig's last base";
}

// 0.37 has no exact binary form, so the scaled cases show whether bedGraph text carries enough
// digits to give back the same float.
INSTANTIATE_TEST_SUITE_P(Formats, TrackRoundTrip,
                         ::testing::Values(RoundTrip{"bigwig_counts", TrackFormat::BigWig, 1.0f, false},
                                           RoundTrip{"bigwig_scaled", TrackFormat::BigWig, 0.37f, false},
                                           RoundTrip{"bigwig_per_base", TrackFormat::BigWig, 1.0f, true},
                                           RoundTrip{"bedgraph_counts", TrackFormat::BedGraphGz, 1.0f, false},
                                           RoundTrip{"bedgraph_scaled", TrackFormat::BedGraphGz, 0.37f, false},
                                           RoundTrip{"bedgraph_per_base", TrackFormat::BedGraphGz, 0.37f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BigWigTrack, HasZoomLevelsForAWholeChromosome)
{
    TempDir dir;
    std::string path = dir.path("long.bw");
    std::vector<TrackContig> contigs = {{"chr1", 5000000}};
    std::vector<TrackRun> runs;
    // 100 leaves 2 when divided by 7, so start % 7 still goes through 0 to 6 and the values
    // average 4. There are 50000 runs of 50 bases, so the finest level has windows of 500 bases,
    // and each next one is four times wider.
    for (uint32_t start = 0; start + 50 <= 5000000; start += 100) runs.push_back({start, start + 50, float(start % 7 + 1)});
    auto track = TrackWriter::open(path, TrackFormat::BigWig, contigs);
    track->add(0, runs);
    track->close();

    bwInit(1 << 17);
    bigWigFile_t* bw = bwOpen(path.c_str(), nullptr, "r");
    ASSERT_NE(bw, nullptr);
    EXPECT_GE(bw->hdr->nLevels, 2);
    double* average = bwStats(bw, "chr1", 0, 5000000, 1, mean);  // served from a zoom level
    ASSERT_NE(average, nullptr);
    // The mean is taken over covered bases only; counting the gaps as zeros would give 2.
    EXPECT_NEAR(*average, 4.0, 0.01);
    // bwStats allocates its result with malloc and leaves it to the caller.
    free(average);
    bwClose(bw);
}

// What a browser shows of a whole chromosome comes from the zoom levels: each
// chromosome's least, most, mean and spread over its covered bases, apart
// from the other's.  chr1 covers 50 of every 100 bases at 1 .. 7 in turn
// (mean 4, deviation 2), chr2 at 8 and 10 in turn (mean 9, deviation 1).
TEST(BigWigTrack, ZoomLevelsSummariseEachChromosomeApart)
{
    TempDir dir;
    const std::string path = dir.path("two.bw");
    constexpr uint32_t LENGTH = 5000000;
    const std::vector<TrackContig> contigs = {{"chr1", LENGTH}, {"chr2", LENGTH}};
    auto track = TrackWriter::open(path, TrackFormat::BigWig, contigs);
    // Both chromosomes together give 100000 runs, fewer than the 131072 the writer samples before
    // it chooses its levels. The levels are therefore filled at the end from the waiting sample,
    // and that replay has to close chr1's records before chr2's first run.
    for (uint32_t c = 0; c < 2; c++) {
        std::vector<TrackRun> runs;
        // Start 300, for example, gives 3 % 7 + 1 = 4 on chr1 and 3 % 2 * 2 + 8 = 10 on chr2.
        for (uint32_t start = 0; start + 50 <= LENGTH; start += 100)
            runs.push_back({start, start + 50, c == 0 ? float(start / 100 % 7 + 1) : float(start / 100 % 2 * 2 + 8)});
        track->add(c, runs);
    }
    track->close();

    bwInit(1 << 17);
    bigWigFile_t* bw = bwOpen(path.c_str(), nullptr, "r");
    ASSERT_NE(bw, nullptr);
    struct Want {
        bwStatsType type;
        const char* what;
        double chr1, chr2;
    };
    for (const Want& w : {Want{min, "least", 1, 8}, Want{max, "most", 7, 10}, Want{mean, "mean", 4, 9},
                          Want{stdev, "deviation", 2, 1}})
        for (uint32_t c = 0; c < 2; c++) {
            double* got = bwStats(bw, contigs[c].name.c_str(), 0, LENGTH, 1, w.type);
            ASSERT_NE(got, nullptr) << w.what << " of " << contigs[c].name;
            // The tolerance covers the cycle cut short at chr1's end: 50000 runs are 7142 full
            // cycles and 6 runs more, which makes the mean 3.99994.
            EXPECT_NEAR(*got, c == 0 ? w.chr1 : w.chr2, 0.01) << w.what << " of " << contigs[c].name;
            free(got);
        }
    bwClose(bw);
}

// A contig's last zoom record ends with it, also where the next contig's
// first run lies within a record's reach of that record's start.
TEST(BigWigTrack, AZoomRecordEndsWithItsContig)
{
    TempDir dir;
    const std::string path = dir.path("short.bw");
    const std::vector<TrackContig> contigs = {{"chrA", 100000}, {"chrB", 100000}};
    auto track = TrackWriter::open(path, TrackFormat::BigWig, contigs);
    // The mean run length is 10, so the finest records span 100 bases. chrB's run starts at 20,
    // within 100 of chrA's record start at 0, so only the end of the contig keeps the two runs in
    // separate records.
    track->add(0, {{0, 10, 1}});
    track->add(1, {{20, 30, 9}});
    track->close();

    bwInit(1 << 17);
    bigWigFile_t* bw = bwOpen(path.c_str(), nullptr, "r");
    ASSERT_NE(bw, nullptr);
    ASSERT_GE(bw->hdr->nLevels, 1);
    // These are the two statistics a shared record would spoil: it would hold least 1 and most 9,
    // giving chrA a most of 9.
    for (auto [contig, type, want] : {std::tuple{"chrA", max, 1.0}, std::tuple{"chrB", min, 9.0}}) {
        double* got = bwStats(bw, contig, 0, 100000, 1, type);
        ASSERT_NE(got, nullptr) << contig;
        EXPECT_EQ(*got, want) << contig;
        free(got);
    }
    bwClose(bw);
}

// A genome whose order is not the names' order, with more contigs than a
// node of the name tree holds and more blocks than a node of the block index
// holds, so both trees need a level above their leaves.
TEST(BigWigTrack, ManyContigsAndBlocksReadBackByName)
{
    TempDir dir;
    std::string path = dir.path("many.bw");
    constexpr uint32_t LONG = 30000000, SCAFFOLDS = 600;
    std::vector<TrackContig> contigs = {{"chrLong", LONG}};
    // 7919 and 600 share no factor, so the product's remainder takes each number below 600 once: i
    // = 1 gives scaffold_119 and i = 2 gives scaffold_238. The lengths all differ, so a length
    // paired with the wrong name is noticed.
    for (uint32_t i = 0; i < SCAFFOLDS; i++) contigs.push_back({"scaffold_" + std::to_string(i * 7919 % SCAFFOLDS), 1000 + i});
    auto valueAt = [](uint32_t start) { return float(start / 100 % 7 + 1); };
    std::vector<TrackRun> runs;
    // These 300000 runs exceed the writer's sample of 131072, so the zoom levels are chosen in the
    // middle of this contig and take the remaining runs directly as they are written.
    for (uint32_t start = 0; start < LONG; start += 100) runs.push_back({start, start + 50, valueAt(start)});
    auto track = TrackWriter::open(path, TrackFormat::BigWig, contigs);
    track->add(0, runs);
    // Each scaffold has a value of its own, so a lookup that lands on another contig's data cannot
    // pass.
    for (uint32_t i = 0; i < SCAFFOLDS; i++) track->add(i + 1, {{i % 100, i % 100 + 10, float(i + 1)}});
    track->close();

    bwInit(1 << 17);
    bigWigFile_t* bw = bwOpen(path.c_str(), nullptr, "r");
    ASSERT_NE(bw, nullptr);
    ASSERT_EQ(bw->cl->nKeys, static_cast<int64_t>(contigs.size()));
    for (size_t i = 0; i < contigs.size(); i++) {
        // libBigWig indexes chrom by contig number, so this checks that the numbers follow the
        // table's order and not the sorted names.
        ASSERT_EQ(bw->cl->chrom[i], contigs[i].name);
        ASSERT_EQ(bw->cl->len[i], contigs[i].length);
    }
    // The middle window starts 30 bases into a run, so its first run is only partly inside; the
    // last window ends exactly at the contig's end.
    for (uint32_t from : {0u, LONG / 2 + 30, LONG - 1000}) {  // the first, a middle and the last leaf of the index
        bwOverlappingIntervals_t* got = bwGetValues(bw, "chrLong", from, from + 1000, 1);
        ASSERT_NE(got, nullptr) << from;
        for (uint32_t b = 0; b < 1000; b++) {
            uint32_t x = from + b;
            // x - x % 100 is the start of the run that may cover x. For x = 15000130 the offset 30
            // is below 50, and the run from 15000100 has value 150001 % 7 + 1 = 6.
            float want = x % 100 < 50 ? valueAt(x - x % 100) : 0;
            ASSERT_EQ(std::isnan(got->value[b]) ? 0 : got->value[b], want) << "chrLong base " << x;
        }
        bwDestroyOverlappingIntervals(got);
    }
    for (uint32_t i = 0; i < SCAFFOLDS; i++) {
        const TrackContig& c = contigs[i + 1];
        // Unlike bwGetValues this returns the stored intervals themselves, so a single one shows
        // that the run was neither split nor doubled.
        bwOverlappingIntervals_t* got = bwGetOverlappingIntervals(bw, c.name.c_str(), 0, c.length);
        ASSERT_NE(got, nullptr) << c.name;
        ASSERT_EQ(got->l, 1u) << c.name;
        EXPECT_EQ(got->start[0], i % 100);
        EXPECT_EQ(got->end[0], i % 100 + 10);
        EXPECT_EQ(got->value[0], float(i + 1)) << c.name;
        bwDestroyOverlappingIntervals(got);
    }
    // The mean served from the zoom levels.
    double* average = bwStats(bw, "chrLong", 0, LONG, 1, mean);
    ASSERT_NE(average, nullptr);
    EXPECT_NEAR(*average, 4.0, 0.01);
    free(average);
    bwClose(bw);
}

struct BadInput {
    const char* name;
    // Called with a freshly opened writer for the fixture's contigs, and has to make it throw.
    std::function<void(TrackWriter&)> misuse;
    const char* message;  // part of the error, after the path
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class TrackErrors : public ::testing::TestWithParam<std::tuple<TrackFormat, BadInput>> {};

// Runs each misuse against each format. The writer is a local of the try block, so it is already
// destroyed when the handler runs, and the last check sees what its destructor left on disk.
TEST_P(TrackErrors, NameThePathAndLeaveNoFile)
{
    auto [format, bad] = GetParam();
    TempDir dir;
    std::string path = dir.path(std::string("bad.") + extension(format));
    try {
        auto track = TrackWriter::open(path, format, fixtureContigs());
        bad.misuse(*track);
        // Reached only when the misuse threw nothing; FAIL returns from the test at once.
        FAIL() << "no error";
    } catch (const TrackError& e) {
        EXPECT_NE(std::string(e.what()).find("track " + path + ": "), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(bad.message), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The bounds come from fixtureContigs(): contig_3 has 301 bases, so run 300-302 begins inside it
// and ends one base too far. An add() with no runs still counts for the contig order, and the
// message numbers contigs from 1, so index 3 is called number 4.
const BadInput BAD_INPUTS[] = {
    {"past_the_last_base", [](TrackWriter& t) { t.add(2, {{300, 302, 1}}); }, "passes the contig's end (301)"},
    {"empty_run", [](TrackWriter& t) { t.add(0, {{5, 5, 1}}); }, "run 5-5 of chr1 is empty"},
    {"unsorted", [](TrackWriter& t) { t.add(0, {{10, 20, 1}, {0, 5, 2}}); }, "run 0-5 of chr1 starts before the run before it ends (20)"},
    {"overlapping", [](TrackWriter& t) { t.add(0, {{10, 20, 1}, {19, 25, 2}}); }, "run 19-25 of chr1 starts before"},
    {"not_finite", [](TrackWriter& t) { t.add(0, {{10, 20, NAN}}); }, "no finite value"},
    {"contig_twice", [](TrackWriter& t) { t.add(2, {}); t.add(2, {}); }, "contig_3 added out of the genome's order"},
    {"contig_order", [](TrackWriter& t) { t.add(2, {}); t.add(0, {}); }, "chr1 added out of the genome's order"},
    {"no_such_contig", [](TrackWriter& t) { t.add(3, {}); }, "no contig number 4"},
};

INSTANTIATE_TEST_SUITE_P(Table, TrackErrors,
                         ::testing::Combine(::testing::Values(TrackFormat::BigWig, TrackFormat::BedGraphGz),
                                            ::testing::ValuesIn(BAD_INPUTS)),
                         [](const auto& info) {
                             // The rows repeat for each format, so the prefix is what keeps the
                             // test names distinct.
                             return std::string(std::get<0>(info.param) == TrackFormat::BigWig ? "bigwig_" : "bedgraph_") +
                                    std::get<1>(info.param).name;
                         });

TEST(TrackWriter, LeavesNoFileWhenDroppedUnclosed)
{
    for (TrackFormat format : {TrackFormat::BigWig, TrackFormat::BedGraphGz}) {
        TempDir dir;
        std::string path = dir.path(std::string("dropped.") + extension(format));
        {
            auto track = TrackWriter::open(path, format, fixtureContigs());
            track->add(0, {{1, 2, 1}});
            // Shows that the file was really there, so its absence after the scope ends is the
            // destructor's doing.
            EXPECT_TRUE(std::filesystem::exists(path));
        }
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// A file size limit stands in for a full disk (a write past it fails with
// EFBIG): at each limit below the track's size, whether it is reached while
// the runs stream out or while the file is completed, the write ends in an
// error naming the file and the cause, and leaves no file.
TEST(TrackWriter, AFailedWriteNamesTheFileAndItsCauseAndLeavesNoFile)
{
    // By default SIGXFSZ ends the process; once it is ignored, the write returns EFBIG and the
    // writer can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    std::vector<TrackRun> runs;  // values that do not compress away, so the file is several megabytes
    for (uint32_t start = 0; start < 30000000; start += 100) runs.push_back({start, start + 50, float(start % 9973) / 7});
    for (TrackFormat format : {TrackFormat::BigWig, TrackFormat::BedGraphGz}) {
        TempDir dir;
        const std::string path = dir.path(std::string("limited.") + extension(format));
        auto write = [&] {
            auto track = TrackWriter::open(path, format, {{"chr1", 30000000}});
            track->add(0, runs);
            track->close();
        };
        // A first write under the old limit gives the track's full size, from which the limits
        // below are worked out.
        write();
        const uint64_t size = std::filesystem::file_size(path);
        ASSERT_GT(size, 2u << 20) << "the track must outgrow the writers' buffers";
        // Limit 0 refuses the very first byte, while size - 1 lets all but the last byte through.
        // The full size is the counterpart that must succeed.
        for (uint64_t limit : {uint64_t{0}, uint64_t{63}, size / 3, size / 2, size - 4, size - 1, size}) {
            rlimit lower = unlimited;
            // Only the soft limit is lowered, since a process without privileges could not raise
            // the hard one again.
            lower.rlim_cur = limit;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lower), 0);
            std::string error;
            try {
                write();
            } catch (const TrackError& e) {
                error = e.what();
            }
            // Restored before any check, because a failed ASSERT returns from the test and would
            // leave the limit on for the tests that follow.
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
            if (limit == size) {
                EXPECT_EQ(error, "") << "the track fits in its own size";
                continue;
            }
            // rfind from position 0 can match only at the start, so this asks whether the message
            // begins with the path.
            EXPECT_EQ(error.rfind("track " + path + ": ", 0), 0u) << limit << ": " << error;
            EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << limit << ": " << error;
            EXPECT_FALSE(std::filesystem::exists(path)) << limit;
        }
    }
}

TEST(TrackOpen, RefusesAPathItCannotCreateOrABadContigTable)
{
    for (TrackFormat format : {TrackFormat::BigWig, TrackFormat::BedGraphGz}) {
        TempDir dir;
        std::string missing = dir.path("no/such/dir/t.out");
        // The inner handler checks the exact message and throws again, so that EXPECT_THROW still
        // sees the exception.
        EXPECT_THROW(
            try { TrackWriter::open(missing, format, fixtureContigs()); } catch (const TrackError& e) {
                EXPECT_EQ(std::string(e.what()), "track " + missing + ": cannot be created: No such file or directory");
                throw;
            },
            TrackError);
        std::string path = dir.path("t.out");
        // 4294967296 is the first length a run's 32-bit end cannot reach.
        for (int64_t length : {int64_t(0), int64_t(UINT32_MAX) + 1})
            EXPECT_THROW(TrackWriter::open(path, format, {{"chr1", length}}), TrackError) << length;
        // The repeated name is not next to its first use, so comparing neighbours alone would miss
        // it.
        EXPECT_THROW(TrackWriter::open(path, format, {{"chr1", 10}, {"chr2", 10}, {"chr1", 10}}), TrackError);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

}  // namespace
