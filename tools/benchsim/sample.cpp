/*
 * Draws the two samples' fragments from a plan. Both take background through drawBackground, over
 * the same stretches, so gains and bumps raise them alike; the ChIP then adds planted fragments
 * and pileups in feature order, and last its duplicates. The drawing loops count a fragment only
 * once it fits on its contig, so a misfit costs another try and not a read.
 */
#include "sample.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t SHORTEST_FRAGMENT = 150, LONGEST_FRAGMENT = 400;

// Free DNA, mono-, di- and tri-nucleosomal fragments: share, mean, sd.
constexpr double LADDER[4][3] = {{0.55, 70, 20}, {0.30, 200, 25}, {0.11, 390, 30}, {0.04, 580, 35}};
constexpr int64_t SHORTEST_LADDER = 30, LONGEST_LADDER = 1000;

int64_t fragmentLength(const BenchSettings& s, Random& random)
{
    if (s.ladder) {
        // Walks down the shares, taking each off u: u = 0.70 passes 0.55, leaves 0.15 and stops at
        // the second rung. The bound on `rung` keeps rounding from running past the last row.
        double u = random.uniform();
        size_t rung = 0;
        while (rung + 1 < 4 && u > LADDER[rung][0]) u -= LADDER[rung++][0];
        int64_t length = std::llround(LADDER[rung][1] + LADDER[rung][2] * random.normal());
        return std::clamp(length, std::max<int64_t>(SHORTEST_LADDER, s.read_length), LONGEST_LADDER);
    }
    int64_t length = std::llround(s.fragment_mean + s.fragment_sd * random.normal());
    // The lower bound makes a read fit in its fragment. std::clamp needs it no higher than the
    // upper one, so read_length may be at most 400 here and 1000 on the ladder.
    return std::clamp(length, std::max<int64_t>(SHORTEST_FRAGMENT, s.read_length), LONGEST_FRAGMENT);
}

// Fragment starts drawn with the background's depth; one that would run off
// its contig is drawn again, so the count is exact.
void drawBackground(const BenchSettings& s, const Plan& plan, int64_t n, Random& random, std::vector<Fragment>& out)
{
    std::vector<double> cumulative;
    double sum = 0.0;
    for (const Stretch& b : plan.background) cumulative.push_back(sum += b.depth * static_cast<double>(b.end - b.start));
    for (int64_t i = 0; i < n;) {
        // Picks a stretch by depth times length: 100 kb at depth 2 weighs as much as 200 kb at
        // depth 1. The min() below guards against a draw that rounds to the full sum.
        size_t k = static_cast<size_t>(std::upper_bound(cumulative.begin(), cumulative.end(), random.uniform() * sum) -
                                       cumulative.begin());
        const Stretch& b = plan.background[std::min(k, plan.background.size() - 1)];
        int64_t start = b.start + random.below(b.end - b.start);
        int64_t end = start + fragmentLength(s, random);
        if (end > s.contigs[static_cast<size_t>(b.contig)].length) continue;
        out.push_back(Fragment{b.contig, start, end, random.coin()});
        i++;
    }
}

// `n` fragments centred around `centre` with sd `spread`, or (spread 0)
// starting evenly over [start, end - their length].
void drawFragments(const BenchSettings& s, int contig, int64_t start, int64_t end, int64_t centre, double spread,
                   int64_t n, Random& random, std::vector<Fragment>& out)
{
    int64_t contig_length = s.contigs[static_cast<size_t>(contig)].length;
    for (int64_t i = 0; i < n;) {
        int64_t length = fragmentLength(s, random);
        // A sharp draw is a midpoint, so half the length comes off: centre 1205 and length 250
        // start at 1080 when the deviate is 0. In a region shorter than the fragment, max() leaves
        // just one start, the region's own.
        int64_t at = spread > 0 ? centre + std::llround(spread * random.normal()) - length / 2
                                : start + random.below(std::max<int64_t>(1, end - start - length));
        if (at < 0 || at + length > contig_length) continue;
        out.push_back(Fragment{contig, at, at + length, random.coin()});
        i++;
    }
}

void drawPlanted(const BenchSettings& s, const Feature& f, Random& random, std::vector<Fragment>& out)
{
    if (f.patches.empty()) {
        drawFragments(s, f.contig, f.start, f.end, f.centre, f.kind == Kind::Sharp ? f.spread : 0.0, f.fragments,
                      random, out);
        return;
    }
    for (const Patch& p : f.patches)
        drawFragments(s, f.contig, p.start, p.end, (p.start + p.end) / 2, p.spread, p.fragments, random, out);
}

}  // namespace

std::vector<Fragment> drawChip(const BenchSettings& s, const Plan& plan, Random& random)
{
    std::vector<Fragment> out;
    out.reserve(static_cast<size_t>(s.chip_reads));
    drawBackground(s, plan, plan.chip_background, random, out);
    for (const Feature& f : plan.features) {
        if (f.kind == Kind::Sharp || f.kind == Kind::Broad) drawPlanted(s, f, random, out);
        if (f.kind == Kind::Pileup) {  // one fragment, copied: the read starts at the feature's start
            Fragment copy{f.contig, f.start, f.start + fragmentLength(s, random), false};
            out.insert(out.end(), static_cast<size_t>(f.fragments), copy);
        }
    }
    if (s.duplicate_share > 0) {  // copies beside the reads' own count, as PCR adds them
        // Fixed before the loop, so copies appended below are not copied again.
        const size_t drawn = out.size();
        for (size_t i = 0; i < drawn; i++)
            if (random.uniform() < s.duplicate_share) {
                const Fragment copy = out[i];  // out grows below
                out.insert(out.end(), static_cast<size_t>(1 + random.below(3)), copy);
            }
    }
    return out;
}

std::vector<Fragment> drawControl(const BenchSettings& s, const Plan& plan, Random& random)
{
    std::vector<Fragment> out;
    out.reserve(static_cast<size_t>(s.control_reads));
    drawBackground(s, plan, s.control_reads, random, out);
    return out;
}
