// The synthetic data set: the same for a seed, reads on the genome, and the
// planted regions enriched in the ChIP sample only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fixtures.h"
#include "output.h"
#include "simulate.h"

namespace {

bool sameReads(const std::vector<SimRead>& a, const std::vector<SimRead>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SimRead& x, const SimRead& y) {
        return x.chrom == y.chrom && x.start == y.start && x.end == y.end && x.reverse == y.reverse;
    });
}

// Reads of `reads` that overlap [start, end) of `chrom`.
int64_t overlapping(const std::vector<SimRead>& reads, int chrom, int64_t start, int64_t end)
{
    return std::count_if(reads.begin(), reads.end(),
                         [&](const SimRead& r) { return r.chrom == chrom && r.start < end && r.end > start; });
}

TEST(SimData, TheSameSeedGivesTheSameFiles)
{
    SimSettings s;
    TempDir tmp;
    writeSimData(tmp.path("a"), s, simulate(s));
    writeSimData(tmp.path("b"), s, simulate(s));
    for (const char* file : {"chip.bed.gz", "control.bed.gz", "truth.bed", "genome.chrom.sizes"}) {
        EXPECT_FALSE(readText(tmp.path("a/") + file).empty()) << file;
        EXPECT_EQ(readText(tmp.path("a/") + file), readText(tmp.path("b/") + file)) << file;
    }
    SimSettings other = s;
    other.seed = 2;
    EXPECT_FALSE(sameReads(simulate(s).chip, simulate(other).chip));
}

TEST(SimData, ReadsAreSortedAndOnTheirChromosome)
{
    SimSettings s;
    SimData d = simulate(s);
    for (const std::vector<SimRead>* reads : {&d.chip, &d.control}) {
        ASSERT_FALSE(reads->empty());
        for (size_t i = 0; i < reads->size(); i++) {
            const SimRead& r = (*reads)[i];
            ASSERT_TRUE(r.start >= 0 && r.start < r.end && r.end <= s.chroms[static_cast<size_t>(r.chrom)].size);
            if (i > 0) {
                const SimRead& p = (*reads)[i - 1];
                ASSERT_TRUE(p.chrom < r.chrom || (p.chrom == r.chrom && p.start <= r.start)) << i;
            }
        }
    }
}

TEST(SimData, PlantedRegionsAreEnrichedOverTheControlAndTheRestIsNot)
{
    SimSettings s;
    SimData d = simulate(s);
    ASSERT_GE(d.peaks.size(), 30u);
    int64_t chip_in = 0, control_in = 0, covered = 0;
    for (const SimPeak& p : d.peaks) {
        int64_t chip = overlapping(d.chip, p.chrom, p.start, p.end);
        int64_t control = overlapping(d.control, p.chrom, p.start, p.end);
        EXPECT_GE(chip, p.fragments * 9 / 10) << p.start;
        EXPECT_GE(chip - control, p.fragments / 2) << p.start;  // the control holds only background
        chip_in += chip;
        control_in += control;
        covered += p.end - p.start;
    }
    // Outside the planted regions both samples have the same density.
    double chip_out = static_cast<double>(d.chip.size() - chip_in), control_out = static_cast<double>(d.control.size() - control_in);
    EXPECT_NEAR(chip_out / control_out, 1.0, 0.05);
    EXPECT_LT(covered, 1000000);  // small against the genome: the rest is background
}

}  // namespace
