// The fragment length from the strands' cross-correlation, on fixtures with a
// known fragment length: planted fragments over a background, with and
// without the read-length peak that mappable stretches make, and reads of the
// demo's simulator at several depths.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "failure.h"
#include "fixtures.h"
#include "fragment_length.h"
#include "prep.h"
#include "simulate.h"

namespace {

struct Planted {
    int fragment_length, read_length;
    int phantom_pairs;      // forward/reverse ends one read length apart, as a mappable stretch gives
    bool fragment_over_phantom;  // the fragment peak higher than the read-length one: RSC above 1
};

// Peaks of fragments whose length varies by up to a tenth around the mean,
// one read per fragment, over a background of reads on both strands.
StrandEnds plant(const Planted& p, uint64_t seed)
{
    std::mt19937_64 random(seed);
    auto below = [&](int64_t n) { return static_cast<int64_t>(random() % static_cast<uint64_t>(n)); };
    StrandEnds c;
    c.length = 3000000;
    for (int peak = 0; peak < 400; peak++) {
        int64_t centre = 5000 + below(c.length - 10000);
        for (int f = 0; f < 30; f++) {
            int64_t length = p.fragment_length - p.fragment_length / 10 + below(p.fragment_length / 5 + 1);
            int64_t start = centre + below(101) - 50 - length / 2;
            if (random() & 1) c.add(start + length - p.read_length, p.read_length, true);
            else c.add(start, p.read_length, false);
        }
    }
    // Half the background in broad domains, as open chromatin and copy
    // number give real samples: it lifts the correlation at every shift.
    for (int i = 0; i < 10000; i++) c.add(below(c.length - p.read_length), p.read_length, random() & 1);
    for (int domain = 0; domain < 100; domain++) {
        int64_t start = below(c.length - 10000);
        for (int i = 0; i < 400; i++) c.add(start + below(10000 - p.read_length), p.read_length, random() & 1);
    }
    for (int i = 0; i < p.phantom_pairs; i++) {
        int64_t at = below(c.length - p.read_length);
        c.add(at, p.read_length, false);
        c.add(at, p.read_length, true);
    }
    return c;
}

class PlantedFragments : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedFragments, AreFoundWhateverTheReadLengthPeak)
{
    const Planted& p = GetParam();
    std::vector<StrandEnds> contigs = {plant(p, 11), plant(p, 12)};
    FragmentLengthEstimate e = estimateFragmentLength(contigs, p.read_length);
    EXPECT_NEAR(e.fragment_length, p.fragment_length, 0.05 * p.fragment_length);
    ASSERT_EQ(e.profile.size(), 1001u);
    EXPECT_GT(e.nsc, 1.0);
    EXPECT_EQ(e.rsc > 1.0, p.fragment_over_phantom) << e.rsc;
    // Both peaks above the background, which NSC holds as the fragment peak's share of it.
    const double background = e.minimum, fragment_peak = e.nsc * e.minimum;
    EXPECT_NEAR(e.rsc, (fragment_peak - background) / (e.profile[static_cast<size_t>(p.read_length)] - background), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(FragmentAndReadLengths, PlantedFragments,
                         ::testing::Values(Planted{250, 100, 0, true}, Planted{250, 100, 40000, false},
                                           Planted{150, 36, 200, true}, Planted{200, 50, 60000, false},
                                           Planted{300, 76, 0, true}, Planted{80, 150, 30000, false},
                                           Planted{500, 100, 0, true}));

// Contigs taken one at a time, on threads: the same profile to the bit.
TEST(FragmentLength, TheSameEstimateOnAnyNumberOfThreads)
{
    const Planted p{250, 100, 40000, false};
    std::vector<StrandEnds> contigs = {plant(p, 21), plant(p, 22), plant(p, 23)};
    contigs[1].length = 1000000;
    const std::vector<StrandEnds> given = contigs;
    const FragmentLengthEstimate all = estimateFragmentLength(contigs, p.read_length);
    for (int threads : {1, 2, 5}) {
        const FragmentLengthEstimate e = estimateFragmentLength(
            given.size(), [&](size_t c) { return given[c]; }, p.read_length, LONGEST_FRAGMENT, threads);
        EXPECT_EQ(e.profile, all.profile) << threads << " threads";
        EXPECT_EQ(e.fragment_length, all.fragment_length);
        EXPECT_EQ(e.nsc, all.nsc);
        EXPECT_EQ(e.rsc, all.rsc);
    }
}

TEST(FragmentLength, SimulatedSamplesAtSeveralDepths)
{
    for (int fragment_length : {150, 250})
        for (int64_t reads : {20000, 80000, 300000}) {
            SCOPED_TRACE(std::to_string(fragment_length) + " bases, " + std::to_string(reads) + " background reads");
            SimSettings s;
            s.seed = static_cast<uint64_t>(reads + fragment_length);
            s.fragment_length = fragment_length;
            s.background_reads = reads;
            SimData data = simulate(s);
            std::vector<StrandEnds> contigs(s.chroms.size());
            for (size_t i = 0; i < s.chroms.size(); i++) contigs[i].length = s.chroms[i].size;
            for (const SimRead& r : data.chip)
                contigs[static_cast<size_t>(r.chrom)].add(r.start, r.end - r.start, r.reverse);
            FragmentLengthEstimate e = estimateFragmentLength(contigs, 50);
            EXPECT_NEAR(e.fragment_length, fragment_length, 0.1 * fragment_length);
        }
}

TEST(FragmentLength, APreparationWithoutOneEstimatesItAndRecordsItsScores)
{
    SimSettings s;
    s.fragment_length = 230;
    SimData data = simulate(s);
    TempDir tmp;
    std::string sizes, chip, control;
    for (const SimChrom& c : s.chroms) sizes += c.name + "\t" + std::to_string(c.size) + "\n";
    for (auto [reads, text] : {std::pair{&data.chip, &chip}, std::pair{&data.control, &control}})
        for (const SimRead& r : *reads)
            *text += s.chroms[static_cast<size_t>(r.chrom)].name + "\t" + std::to_string(r.start) + "\t" +
                     std::to_string(r.end) + "\t.\t0\t" + (r.reverse ? "-\n" : "+\n");
    PrepOptions o;
    writeText(o.chrom_sizes = tmp.path("g.sizes"), sizes);
    writeText(o.chip = tmp.path("chip.bed"), chip);
    writeText(o.control = tmp.path("control.bed"), control);
    o.outdir = tmp.path("run");
    FILE* log = std::tmpfile();
    PreparedRun run = runPrep(o, log);
    std::rewind(log);
    std::string logged(1 << 16, '\0');
    logged.resize(std::fread(&logged[0], 1, logged.size(), log));
    std::fclose(log);
    EXPECT_EQ(run.fragment_length_source, "estimated");
    EXPECT_NEAR(run.fragment_length, 230, 23);
    EXPECT_GT(std::stod(run.manifest.at("rsc")), 0.0);
    // The fixture's reads lie only in its fragments, so the background
    // correlation is 0 and NSC has no ratio: it says so, not 0.
    EXPECT_EQ(run.manifest.at("nsc"), "undefined");
    EXPECT_NE(logged.find("NSC undefined"), std::string::npos) << logged;
    // The profile recorded for the plots: every shift from 1 in order, its
    // broad top (means over 41 shifts) at the fragment length.
    std::istringstream pairs(run.manifest.at("cross_correlation"));
    std::string pair;
    std::vector<double> profile;
    while (std::getline(pairs, pair, ',')) {
        size_t colon = pair.find(':');
        ASSERT_NE(colon, std::string::npos) << pair;
        EXPECT_EQ(std::stoul(pair.substr(0, colon)), profile.size() + 1) << pair;
        profile.push_back(std::stod(pair.substr(colon + 1)));
    }
    ASSERT_EQ(profile.size(), 1000u);
    size_t top = 0;
    double highest = -1;
    for (size_t l = 21; l + 20 <= profile.size(); l++) {
        double mean = std::accumulate(profile.begin() + (l - 21), profile.begin() + (l + 20), 0.0) / 41;
        if (mean > highest) highest = mean, top = l;
    }
    EXPECT_NEAR(static_cast<double>(top), 230, 40);
}

TEST(FragmentLength, RefusedWhenTheReadsCannotShowIt)
{
    struct {
        const char* what;
        StrandEnds ends;
        const char* message;
    } cases[] = {
        {"too few forward reads", plant(Planted{200, 50, 0, true}, 1), "fewer than 1000 reads on a strand"},
        {"too few reverse reads", plant(Planted{200, 50, 0, true}, 1), "fewer than 1000 reads on a strand"},
        {"only the read-length peak", plant(Planted{200, 50, 0, true}, 1),
         "the strands' correlation has no peak apart from the read length"},
    };
    cases[0].ends.forward.resize(999);
    cases[1].ends.reverse.resize(999);
    StrandEnds& phantom = cases[2].ends;
    phantom.forward.clear();
    phantom.reverse.clear();
    for (int32_t at = 0; at < 2000000; at += 1000) phantom.add(at, 50, false), phantom.add(at, 50, true);
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<StrandEnds> contigs = {c.ends};
        try {
            estimateFragmentLength(contigs, 50);
            ADD_FAILURE() << "no error";
        } catch (const PrepError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("--fragment-length"), std::string::npos) << e.what();
        }
    }
}

TEST(FragmentStarts, ReverseReadsStartAFragmentLengthBeforeTheirEnd)
{
    StrandEnds c;
    c.add(500, 36, false);   // 5' end 500
    c.add(100, 36, true);    // 5' end 135
    c.add(1000, 50, true);   // 5' end 1049
    EXPECT_EQ(fragmentStarts(c, 200), (std::vector<int32_t>{-64, 500, 850}));
}

}  // namespace
