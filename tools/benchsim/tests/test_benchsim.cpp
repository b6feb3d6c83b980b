// The benchmark's simulated data: exact read counts, a truth that the reads
// bear out (planted regions in the ChIP only, gains and bumps in both samples,
// pileups of identical ChIP reads), the same files for a seed, and reads and
// pairs written where their fragments are.
#include <gtest/gtest.h>
#include <htslib/sam.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "fixtures.h"
#include "genome.h"
#include "output.h"
#include "plan.h"
#include "sample.h"

namespace {

struct Data {
    BenchSettings settings;
    Plan plan;
    std::vector<Fragment> chip, control;  // sorted by contig, then start
};

// The plan, the ChIP and the control draw from one Random in this order, so the seed fixes all
// three. The sort is what overlapping() needs for its binary search.
Data simulateData(const BenchSettings& settings)
{
    Data d{settings, {}, {}, {}};
    Random random(settings.seed);
    d.plan = planData(d.settings, random);
    d.chip = drawChip(d.settings, d.plan, random);
    d.control = drawControl(d.settings, d.plan, random);
    auto order = [](const Fragment& a, const Fragment& b) { return a.contig != b.contig ? a.contig < b.contig : a.start < b.start; };
    std::sort(d.chip.begin(), d.chip.end(), order);
    std::sort(d.control.begin(), d.control.end(), order);
    return d;
}

// Fragments overlapping [start, end) of a contig; none is longer than 400 bp.
int64_t overlapping(const std::vector<Fragment>& sorted, int contig, int64_t start, int64_t end)
{
    // A fragment starting before start - 400 ends at or before `start`, so the search can begin
    // there. For a window from 1000, a fragment 700-950 is visited but not counted, and 900-1150
    // is counted. Ladder lengths reach 1000 and would break this.
    auto from = std::lower_bound(sorted.begin(), sorted.end(), Fragment{contig, start - 400, 0, false},
                                 [](const Fragment& a, const Fragment& b) { return a.contig != b.contig ? a.contig < b.contig : a.start < b.start; });
    int64_t n = 0;
    for (auto f = from; f != sorted.end() && f->contig == contig && f->start < end; ++f) n += f->end > start;
    return n;
}

// `name` ends up in the test's name, where googletest accepts letters, digits and underscores,
// hence no hyphen in it.
struct GenomeCase {
    const char* name;
    std::vector<Contig> contigs;
};

std::vector<Contig> scaffolds()
{
    Random random(7);
    return draftAssembly(600, random);
}

const GenomeCase GENOMES[] = {
    {"chromosomes", {{"chr1", 9000000}, {"chr2", 6000000}, {"chrM", 16571}}},
    {"yeast_like", readSizes(BENCH_GENOMES "/yeast-like.sizes")},
    {"scaffolds", scaffolds()},
};

class BenchData : public ::testing::TestWithParam<GenomeCase> {
protected:
    static BenchSettings settingsFor(const GenomeCase& g)
    {
        BenchSettings s;
        s.contigs = g.contigs;
        s.chip_reads = 400000;
        s.control_reads = 300000;
        s.seed = 3;
        return s;
    }
};

TEST_P(BenchData, CountsAreExactAndEverythingLiesOnItsContig)
{
    Data d = simulateData(settingsFor(GetParam()));
    // Exact because duplicate_share is 0 here; with duplicates the ChIP would hold more than
    // chip_reads.
    EXPECT_EQ(static_cast<int64_t>(d.chip.size()), d.settings.chip_reads);
    EXPECT_EQ(static_cast<int64_t>(d.control.size()), d.settings.control_reads);
    for (const std::vector<Fragment>* sample : {&d.chip, &d.control})
        for (const Fragment& f : *sample)
            ASSERT_TRUE(f.start >= 0 && f.end - f.start >= d.settings.read_length &&
                        f.end <= d.settings.contigs[static_cast<size_t>(f.contig)].length);

    std::map<Kind, int> kinds;
    std::map<std::pair<Kind, int>, int> thirds;
    for (size_t i = 0; i < d.plan.features.size(); i++) {
        const Feature& f = d.plan.features[i];
        kinds[f.kind]++;
        if (f.kind == Kind::Sharp || f.kind == Kind::Broad) thirds[{f.kind, f.third}]++;
        ASSERT_TRUE(f.start >= 0 && f.start < f.end && f.end <= d.settings.contigs[static_cast<size_t>(f.contig)].length);
        if (i > 0 && d.plan.features[i - 1].contig == f.contig) {
            // Strict because separately placed features keep a 5 kb gap. It would not hold with
            // close_pairs_per_mb above 0, where the two intervals of a pair touch.
            ASSERT_LT(d.plan.features[i - 1].end, f.start);  // disjoint
        }
    }
    for (Kind k : {Kind::Sharp, Kind::Broad, Kind::Gain, Kind::Bump, Kind::Pileup}) EXPECT_GT(kinds[k], 0) << kindName(k);
    // Group sizes differ by at most one, so a tolerance of 1 is enough: 7 features give 3, 2 and 2
    // against 2.33.
    for (Kind k : {Kind::Sharp, Kind::Broad})  // thirds of equal size
        for (int t = 1; t <= 3; t++) EXPECT_NEAR(thirds[std::make_pair(k, t)], kinds[k] / 3.0, 1.0) << kindName(k) << t;
}

TEST_P(BenchData, TheReadsBearOutTheTruth)
{
    Data d = simulateData(settingsFor(GetParam()));
    // Factor from control to ChIP background. It uses chip_background and not chip_reads, since
    // planted fragments and pileups have no counterpart in the control.
    double chip_per_control = static_cast<double>(d.plan.chip_background) / static_cast<double>(d.settings.control_reads);
    int64_t genome = 0;
    for (const Contig& c : d.settings.contigs) genome += c.length;
    double control_per_base = static_cast<double>(d.settings.control_reads) / static_cast<double>(genome);
    std::map<Kind, double> chip_in, control_in, expected_flat;
    for (const Feature& f : d.plan.features) {
        int64_t chip = overlapping(d.chip, f.contig, f.start, f.end);
        int64_t control = overlapping(d.control, f.contig, f.start, f.end);
        if (f.kind == Kind::Sharp || f.kind == Kind::Broad) {  // planted in the ChIP alone
            // One percent may miss: a sharp peak's midpoints are normal, and a far one can put its
            // fragment outside the truth interval. For 50 fragments the integer division asks for
            // 49.
            EXPECT_GE(chip, f.fragments * 99 / 100) << kindName(f.kind) << " at " << f.start;
            double background = static_cast<double>(control) * chip_per_control;  // the ChIP's share beside it
            // Poisson variances: the ChIP count's is itself, and the control's, scaled by the
            // ratio, is control * ratio squared, which equals background * ratio.
            double noise = std::sqrt(static_cast<double>(chip) + background * chip_per_control);
            EXPECT_GT(static_cast<double>(chip) - background, static_cast<double>(f.fragments) - 4.0 * noise - 1.0) << f.start;
        }
        if (f.kind == Kind::Pileup) {  // identical reads in the ChIP, none in the control
            // The strand and start pin a pileup's copies; a background fragment can match both by
            // chance, hence the allowance of 2 in either sample.
            auto same = [&](const Fragment& r) { return r.contig == f.contig && r.start == f.start && !r.reverse; };
            int64_t copies = std::count_if(d.chip.begin(), d.chip.end(), same);
            EXPECT_GE(copies, f.fragments);
            EXPECT_LE(copies, f.fragments + 2);
            EXPECT_LE(std::count_if(d.control.begin(), d.control.end(), same), 2);
        }
        chip_in[f.kind] += static_cast<double>(chip);
        control_in[f.kind] += static_cast<double>(control);
        // A fragment overlaps the interval if it starts inside it or up to its own length before
        // it, so the mean length of 250 widens the window.
        expected_flat[f.kind] += control_per_base * static_cast<double>(f.end - f.start + 250);
    }
    // Gains (2-4x) and bumps (3-10x) raise both samples alike.
    EXPECT_NEAR(chip_in[Kind::Gain] / control_in[Kind::Gain], chip_per_control, 0.1 * chip_per_control);
    // Bumps are at most 5 kb long against 50 kb or more for gains, so fewer reads back the ratio
    // and it gets twice the tolerance.
    EXPECT_NEAR(chip_in[Kind::Bump] / control_in[Kind::Bump], chip_per_control, 0.2 * chip_per_control);
    EXPECT_GT(control_in[Kind::Gain] / expected_flat[Kind::Gain], 1.8);
    EXPECT_LT(control_in[Kind::Gain] / expected_flat[Kind::Gain], 4.4);
    EXPECT_GT(control_in[Kind::Bump] / expected_flat[Kind::Bump], 2.5);
}

INSTANTIATE_TEST_SUITE_P(Genomes, BenchData, ::testing::ValuesIn(GENOMES),
                         [](const ::testing::TestParamInfo<GenomeCase>& info) { return info.param.name; });

// The files of one seed, read back as text.
std::map<std::string, std::string> filesOf(const TempDir& tmp, const std::string& name, uint64_t seed)
{
    BenchSettings s;
    s.contigs = GENOMES[0].contigs;
    s.chip_reads = s.control_reads = 20000;
    s.seed = seed;
    Data d = simulateData(s);
    std::string dir = tmp.path(name) + "_";
    writeReadsBed(dir + "chip.bed", s, d.chip);
    writeReadsBam(dir + "chip.bam", s, d.chip);
    writeTruth(dir + "truth.tsv", s, d.plan);
    std::map<std::string, std::string> files;
    for (const char* f : {"chip.bed", "chip.bam", "truth.tsv"}) files[f] = readText(dir + f);
    return files;
}

TEST(BenchFiles, TheSameSeedGivesTheSameFilesAndAnotherSeedOthers)
{
    TempDir tmp;
    std::map<std::string, std::string> a = filesOf(tmp, "a", 5), b = filesOf(tmp, "b", 5), c = filesOf(tmp, "c", 6);
    for (const auto& [file, text] : a) {
        // Two empty files would compare equal, so content is checked first.
        EXPECT_FALSE(text.empty()) << file;
        EXPECT_EQ(text, b[file]) << file;
        EXPECT_NE(text, c[file]) << file;
    }
}

BenchSettings twoContigs()
{
    BenchSettings s;
    s.contigs = {{"2L", 100000}, {"scaffold_9", 50000}};
    return s;
}

// Forward: the fragment's first read_length bases; reverse: its last.
TEST(BenchFiles, ABedReadIsItsFragmentsFivePrimeEndInGenomeOrder)
{
    TempDir tmp;
    // Given out of order, with a tie: the reverse fragment 1000-1250 becomes the read 1150-1250,
    // the same as the forward one of 1150-1400, and the forward strand comes first. Contigs follow
    // the settings' list, so 2L precedes scaffold_9.
    writeReadsBed(tmp.path("r.bed"), twoContigs(),
                  {{1, 500, 750, true}, {0, 2000, 2230, false}, {0, 1000, 1250, true}, {0, 1150, 1400, false},
                   {0, 1000, 1250, false}});
    EXPECT_EQ(readText(tmp.path("r.bed")),
              "2L\t1000\t1100\t.\t0\t+\n"
              "2L\t1150\t1250\t.\t0\t+\n"
              "2L\t1150\t1250\t.\t0\t-\n"
              "2L\t2000\t2100\t.\t0\t+\n"
              "scaffold_9\t650\t750\t.\t0\t-\n");
}

TEST(BenchFiles, PairedMatesSpanTheirFragmentAndAreSorted)
{
    TempDir tmp;
    // Out of order, on both strands, and each longer than 100 bp, so the two mates of a fragment
    // start at different places.
    const std::vector<Fragment> fragments = {{0, 1000, 1250, false}, {1, 300, 620, true}, {0, 400, 700, true}};
    writeReadsBam(tmp.path("p.bam"), twoContigs(), fragments);
    htsFile* in = hts_open(tmp.path("p.bam").c_str(), "r");
    ASSERT_NE(in, nullptr);
    sam_hdr_t* header = sam_hdr_read(in);
    bam1_t* b = bam_init1();
    std::map<std::string, std::vector<std::tuple<int, int64_t, int64_t, uint16_t>>> mates;
    int64_t last_tid = -1, last_pos = -1;
    while (sam_read1(in, header, b) >= 0) {
        ASSERT_TRUE(b->core.tid > last_tid || (b->core.tid == last_tid && b->core.pos >= last_pos));
        last_tid = b->core.tid;
        last_pos = b->core.pos;
        EXPECT_EQ(bam_endpos(b) - b->core.pos, 100);
        mates[bam_get_qname(b)].emplace_back(b->core.tid, b->core.pos, b->core.isize, b->core.flag);
    }
    bam_destroy1(b);
    sam_hdr_destroy(header);
    hts_close(in);
    ASSERT_EQ(mates.size(), fragments.size());
    for (size_t i = 0; i < fragments.size(); i++) {
        const Fragment& f = fragments[i];
        // The names tie records to fragments by input position, counted from 1, although the file
        // is sorted.
        const auto& pair = mates["f" + std::to_string(i + 1)];
        ASSERT_EQ(pair.size(), 2u);
        for (const auto& [tid, pos, isize, flag] : pair) {
            EXPECT_EQ(tid, f.contig);
            EXPECT_TRUE(flag & BAM_FPAIRED && flag & BAM_FPROPER_PAIR);
            bool left = pos == f.start;
            EXPECT_TRUE(left || pos == f.end - 100);
            // Template length is signed in BAM: for 1000-1250 the left mate has 250 and the right
            // one -250.
            EXPECT_EQ(isize, left ? f.end - f.start : f.start - f.end);
            EXPECT_EQ((flag & BAM_FREVERSE) != 0, !left);
            // The first mate is read from the fragment's strand.
            EXPECT_EQ((flag & BAM_FREAD1) != 0, left != f.reverse);
        }
    }
}

// Histone domains: 1-100 kb, tiled by their patches with enriched ends,
// holes inside at background, and the ChIP over each at its fold.
// CUT&Tag of a histone mark: the same layout, each domain's excess over the
// background (and each of its parts', a sharp peak's too) ten times as high.
TEST(HistoneData, TheCutAndTagBoostRaisesEveryPartsExcess)
{
    BenchSettings plain;
    plain.contigs = {{"chr1", 20000000}};
    plain.histone = true;
    BenchSettings boosted = plain;
    boosted.signal_boost = 10;
    // Equal seeds give equal layouts, because signal_boost is applied after the features have been
    // drawn. That lets the loop compare the two plans index by index.
    Random a(3), b(3);
    const Plan p = planData(plain, a), q = planData(boosted, b);
    ASSERT_EQ(p.features.size(), q.features.size());
    int domains = 0;
    for (size_t i = 0; i < p.features.size(); i++) {
        const Feature &f = p.features[i], &g = q.features[i];
        if (f.kind != Kind::Broad) continue;
        domains++;
        EXPECT_NEAR(g.strength - 1, 10 * (f.strength - 1), 1e-9);
        ASSERT_EQ(f.patches.size(), g.patches.size());
        for (size_t k = 0; k < f.patches.size(); k++) EXPECT_NEAR(g.patches[k].extra, 10 * f.patches[k].extra, 1e-9);
    }
    // 24 domains are asked for on 20 Mb; this keeps the loop above from passing on an empty plan.
    EXPECT_GT(domains, 10);
}

TEST(HistoneData, DomainsArePatchyAtTheirFoldAndNothingIsPlantedOutside)
{
    BenchSettings s;
    s.contigs = {{"chr1", 30000000}, {"chr2", 20000000}};
    s.chip_reads = s.control_reads = 1000000;
    s.histone = true;
    Data d = simulateData(s);
    // 50e6 is the length of the two contigs above and must change with them.
    const double per_base = static_cast<double>(d.plan.chip_background) / 50e6;  // background ChIP
    int domains = 0, holes = 0;
    double shortest = 1e9, longest = 0;
    for (const Feature& f : d.plan.features) {
        // In histone plans a sharp peak exists as a patch in a domain and not as a feature.
        ASSERT_NE(f.kind, Kind::Sharp);
        if (f.kind != Kind::Broad) continue;
        domains++;
        shortest = std::min(shortest, static_cast<double>(f.end - f.start));
        longest = std::max(longest, static_cast<double>(f.end - f.start));
        ASSERT_FALSE(f.patches.empty());
        EXPECT_EQ(f.patches.front().start, f.start);
        // `at` walks along the tiling: each even patch must begin where the one before ended, and
        // the last must end with the domain.
        int64_t at = f.start, planted = 0;
        for (const Patch& p : f.patches) {
            // Counted before the skip below, because a sharp patch's fragments are part of the
            // domain's total.
            planted += p.fragments;
            if (p.spread > 0) continue;  // a sharp peak, laid over the patches
            EXPECT_EQ(p.start, at);
            at = p.end;
            holes += p.extra == 0;
        }
        EXPECT_EQ(at, f.end);
        EXPECT_GT(f.patches.front().extra, 0);
        EXPECT_EQ(planted, f.fragments);
        if (f.end - f.start >= 20000) {  // enough reads to see the fold
            double chip = static_cast<double>(overlapping(d.chip, f.contig, f.start, f.end));
            double fold = chip / (per_base * static_cast<double>(f.end - f.start + 250));
            // The limits come to 0.455 and 8.3: the fold range 1.3 to 4 times the segment depths
            // 0.7 to 1.3, then widened for patches that differ from the domain's fold.
            EXPECT_GT(fold, 1.3 * 0.7 * 0.5) << f.start;  // the thinnest background, holes
            EXPECT_LT(fold, 4.0 * 1.3 * 1.5 + 0.5) << f.start;
        }
    }
    EXPECT_GT(domains, 40);
    EXPECT_GT(holes, 0);
    // Lengths are drawn evenly on a log scale, so half are expected under 10 kb and both ends of 1
    // to 100 kb turn up among some 60 domains.
    EXPECT_LT(shortest, 3000);
    EXPECT_GT(longest, 50000);
    EXPECT_LE(longest, 100000);
}

TEST(BenchGenome, ASizesFileLineThatIsNotNameAndLengthIsRefusedWithItsLineNumber)
{
    TempDir tmp;
    // The text of a file and a part of its expected message. Comment lines count towards the line
    // number, as the third case shows with :2:.
    const std::pair<const char*, const char*> bad[] = {
        {"chr1\t1000\nchr2\n", ":2:"}, {"chr1\t-5\n", ":1:"}, {"# x\nchr1\t10 20\n", ":2:"}, {"", "no contigs"}};
    for (const auto& [text, where] : bad) {
        writeText(tmp.path("g.sizes"), text);
        try {
            readSizes(tmp.path("g.sizes"));
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
        }
    }
    // Both a tab and a space separate name from length, and the comment adds no contig.
    writeText(tmp.path("g.sizes"), "# comment\n2L\t23513712\nscaffold_1 5000\n");
    std::vector<Contig> contigs = readSizes(tmp.path("g.sizes"));
    ASSERT_EQ(contigs.size(), 2u);
    EXPECT_EQ(contigs[1].name, "scaffold_1");
    EXPECT_EQ(contigs[1].length, 5000);
}

}  // namespace
