/*
 * Lays features out on the genome and turns their strengths into fragment counts. planData has a
 * Placer reserve places, artefacts first and then planted regions, ranks the planted ones into
 * thirds, and solves for the background rate at which planted, pileup and background fragments add
 * up to chip_reads. The background's stretches come last, as they need the placed gains and bumps.
 * One Random runs through these steps, so adding, dropping or reordering a draw changes the data
 * that a seed gives.
 */
#include "plan.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Ranges of the features.  Planted strengths span two orders of magnitude so
// that the weakest third sits near the limit of detection at every depth.
constexpr double SHARP_STRENGTH[] = {1.25, 60.0};       // fragments per kb of mean background
constexpr double SHARP_SPREAD[] = {20.0, 60.0};         // bp, sd of fragment midpoints
constexpr double BROAD_LENGTH[] = {2000.0, 20000.0};
constexpr double BROAD_STRENGTH[] = {0.75, 8.0};        // extra fragments per kb, per kb of mean background
constexpr double DOMAIN_LENGTH[] = {1000.0, 100000.0};
constexpr double DOMAIN_FOLD[] = {1.3, 4.0};
constexpr double PATCH_LENGTH[] = {500.0, 10000.0};
constexpr double HOLE_CHANCE = 0.2;        // of a patch inside a domain, not at its ends
constexpr double PATCH_FOLD_SWING = 0.5;   // a patch's excess over background: the domain's, times 1 +- this
constexpr double SHARP_INSIDE_CHANCE = 0.2;  // of a domain, to hold one sharp peak as well
constexpr double DOMAINS_PER_MB = 1.2;
constexpr double GAIN_LENGTH[] = {50000.0, 500000.0};
constexpr double GAIN_FACTOR[] = {2.0, 4.0};
constexpr double BUMP_LENGTH[] = {1000.0, 5000.0};
constexpr double BUMP_FACTOR[] = {3.0, 10.0};
constexpr double PILEUP_COPIES[] = {20.0, 300.0};
// Background: long segments of varying depth and short dips, as base
// composition and mappability give.
constexpr double SEGMENT_LENGTH[] = {100000.0, 1000000.0};
constexpr double SEGMENT_DEPTH[] = {0.7, 1.3};
constexpr double DIP_LENGTH[] = {5000.0, 25000.0};
constexpr double DIP_DEPTH[] = {0.3, 0.7};
constexpr double DIP_SPACING = 400000.0;
constexpr int64_t GAP = 5000;  // between features, and from a contig's ends
constexpr int PLACEMENT_TRIES = 1000;

double between(Random& random, const double range[2]) { return range[0] + (range[1] - range[0]) * random.uniform(); }
// Even on the log scale, so each doubling within the range is equally likely. `floor` cuts off
// that share of the scale from below: for {1.25, 60} and a floor of 0.5 the lowest value is 1.25 *
// sqrt(48), about 8.7.
double logBetween(Random& random, const double range[2], double floor = 0.0)
{
    return std::exp(std::log(range[0]) + std::log(range[1] / range[0]) * (floor + (1.0 - floor) * random.uniform()));
}

class Placer {
public:
    explicit Placer(const std::vector<Contig>& contigs) : contigs_(contigs), taken_(contigs.size())
    {
        int64_t sum = 0;
        for (const Contig& c : contigs) cumulative_.push_back(sum += c.length);
    }

    // A free place for `length` bases, with GAP to every other feature; false
    // when none was found (the genome is too small or too full).
    bool place(Random& random, int64_t length, int& contig, int64_t& start)
    {
        for (int t = 0; t < PLACEMENT_TRIES; t++) {
            int64_t at = random.below(cumulative_.back());
            // The first running sum above `at` names the contig, so contigs are hit in proportion
            // to length: with lengths 9,000,000 and 6,000,000, a draw of 9,000,000 falls on the
            // second.
            contig = static_cast<int>(std::upper_bound(cumulative_.begin(), cumulative_.end(), at) - cumulative_.begin());
            // Number of possible starts with GAP kept at both ends: a 16,571 bp contig can take
            // features of up to 6,570 bp.
            int64_t room = contigs_[static_cast<size_t>(contig)].length - length - 2 * GAP;
            if (room <= 0) continue;
            start = GAP + random.below(room);
            std::vector<std::pair<int64_t, int64_t>>& taken = taken_[static_cast<size_t>(contig)];
            // Overlap with the taken interval widened by GAP on both sides: one at 20000-30000
            // rules out starts 14001 to 34999 for a length of 1000.
            bool free = std::none_of(taken.begin(), taken.end(), [&](const std::pair<int64_t, int64_t>& t) {
                return start < t.second + GAP && start + length + GAP > t.first;
            });
            if (!free) continue;
            taken.emplace_back(start, start + length);
            return true;
        }
        // `contig` and `start` may have been overwritten by failed tries, so they mean something
        // only after true. Callers skip the feature, which leaves fewer than the settings ask for.
        return false;
    }

private:
    const std::vector<Contig>& contigs_;
    std::vector<int64_t> cumulative_;
    std::vector<std::vector<std::pair<int64_t, int64_t>>> taken_;
};

Feature artefact(Kind kind, int contig, int64_t start, int64_t length, double strength)
{
    return Feature{contig, start, start + length, kind, strength, 0, start + length / 2, 0.0, 0, {}};
}

// Counts are rates times genome size, rounded: 0.1 gains per Mb on 20 Mb gives 2, on 4 Mb none.
// Running on the empty genome leaves gains of up to 500 kb the best chance of a place.
void placeArtefacts(const BenchSettings& s, double mb, Random& random, Placer& placer, std::vector<Feature>& out)
{
    int contig;
    int64_t start;
    for (int64_t i = 0, n = std::llround(s.gains_per_mb * mb); i < n; i++) {
        int64_t length = std::llround(logBetween(random, GAIN_LENGTH));
        if (placer.place(random, length, contig, start))
            out.push_back(artefact(Kind::Gain, contig, start, length, between(random, GAIN_FACTOR)));
    }
    for (int64_t i = 0, n = std::llround(s.bumps_per_mb * mb); i < n; i++) {
        int64_t length = std::llround(between(random, BUMP_LENGTH));
        if (placer.place(random, length, contig, start))
            out.push_back(artefact(Kind::Bump, contig, start, length, between(random, BUMP_FACTOR)));
    }
    for (int64_t i = 0, n = std::llround(s.pileups_per_mb * mb); i < n; i++) {
        if (!placer.place(random, s.read_length, contig, start)) continue;
        Feature f = artefact(Kind::Pileup, contig, start, s.read_length, std::round(logBetween(random, PILEUP_COPIES)));
        f.fragments = static_cast<int64_t>(f.strength);
        out.push_back(f);
    }
}

// The parts of a histone domain, tiling it; its ends are never holes, so the
// truth's extent is where the enrichment is.
std::vector<Patch> patchesOf(const Feature& d, double strength_floor, Random& random)
{
    std::vector<Patch> out;
    for (int64_t at = d.start; at < d.end;) {
        int64_t end = std::min(d.end, at + static_cast<int64_t>(std::llround(logBetween(random, PATCH_LENGTH))));
        // A remainder under 500 bp joins this patch, so no sliver is left at the end: in a domain
        // ending at 10000, a patch up to 9600 is stretched to 10000. This must precede `inside`,
        // which would otherwise let the last patch be a hole.
        if (d.end - end < PATCH_LENGTH[0]) end = d.end;
        bool inside = at > d.start && end < d.end;
        double extra = inside && random.uniform() < HOLE_CHANCE
                           ? 0.0
                           : (d.strength - 1.0) * (1.0 + PATCH_FOLD_SWING * (2.0 * random.uniform() - 1.0));
        out.push_back(Patch{at, end, extra, 0.0, 0});
        at = end;
    }
    // Laid over the tiling, not part of it. Its spread above 0 tells later code that `extra`
    // counts fragments for the whole peak and not per kb.
    if (random.uniform() < SHARP_INSIDE_CHANCE) {
        double spread = between(random, SHARP_SPREAD);
        int64_t centre = d.start + random.below(d.end - d.start);
        int64_t reach = std::llround(2.0 * spread + 125.0);
        out.push_back(Patch{std::max(d.start, centre - reach), std::min(d.end, centre + reach),
                            logBetween(random, SHARP_STRENGTH, std::max(strength_floor, 0.5)), spread, 0});
    }
    return out;
}

void placeDomains(const BenchSettings& s, double mb, Random& random, Placer& placer, std::vector<Feature>& out)
{
    int contig;
    int64_t start;
    for (int64_t i = 0, n = std::llround(DOMAINS_PER_MB * mb); i < n; i++) {
        int64_t length = std::llround(logBetween(random, DOMAIN_LENGTH));
        if (!placer.place(random, length, contig, start)) continue;
        Feature d{contig, start, start + length, Kind::Broad, logBetween(random, DOMAIN_FOLD, s.strength_floor), 0,
                  start + length / 2, 0.0, 0, {}};
        d.patches = patchesOf(d, s.strength_floor, random);
        out.push_back(d);
    }
}

void placePlanted(const BenchSettings& s, double mb, Random& random, Placer& placer, std::vector<Feature>& out)
{
    if (s.histone) {
        placeDomains(s, mb, random, placer, out);
        return;
    }
    int contig;
    int64_t start;
    for (int64_t i = 0, n = std::llround(s.broad_per_mb * mb); i < n; i++) {
        int64_t length = std::llround(logBetween(random, BROAD_LENGTH));
        if (placer.place(random, length, contig, start))
            out.push_back(Feature{contig, start, start + length, Kind::Broad, logBetween(random, BROAD_STRENGTH, s.strength_floor), 0,
                                  start + length / 2, 0.0, 0, {}});
    }
    for (int64_t i = 0, n = std::llround(s.sharp_per_mb * mb); i < n; i++) {
        double spread = between(random, SHARP_SPREAD);
        // Two sd of midpoints plus half a fragment on either side of the centre: spread 40 and
        // mean length 250 give a reach of 205 and a truth interval of 410 bp.
        int64_t reach = std::llround(2.0 * spread + s.fragment_mean / 2.0);
        if (placer.place(random, 2 * reach, contig, start))
            out.push_back(Feature{contig, start, start + 2 * reach, Kind::Sharp, logBetween(random, SHARP_STRENGTH, s.strength_floor), 0,
                                  start + reach, spread, 0, {}});
    }
    for (int64_t i = 0, n = std::llround(s.close_pairs_per_mb * mb); i < n; i++) {
        double spread[2] = {between(random, SHARP_SPREAD), between(random, SHARP_SPREAD)};
        int64_t reach[2];
        for (int k = 0; k < 2; k++) reach[k] = std::llround(2.0 * spread[k] + s.fragment_mean / 2.0);
        // The pair is reserved as one block, since two places would lie at least GAP apart. With
        // reaches 205 and 165 the block is 740 bp and the centres are 370 bp apart.
        if (!placer.place(random, 2 * (reach[0] + reach[1]), contig, start)) continue;
        for (int k = 0; k < 2; k++) {
            out.push_back(Feature{contig, start, start + 2 * reach[k], Kind::Sharp,
                                  logBetween(random, SHARP_STRENGTH, s.strength_floor), 0, start + reach[k], spread[k], 0});
            start += 2 * reach[k];
        }
    }
}

// Thirds by rank of strength within each planted kind.
void assignThirds(std::vector<Feature>& features, Kind kind)
{
    std::vector<Feature*> ranked;
    for (Feature& f : features)
        if (f.kind == kind) ranked.push_back(&f);
    std::stable_sort(ranked.begin(), ranked.end(), [](const Feature* a, const Feature* b) { return a->strength < b->strength; });
    // Integer division splits the ranks into groups whose sizes differ by at most one: 7 features
    // give 3, 2 and 2. With none the loop does not run, so nothing is divided by zero.
    for (size_t i = 0; i < ranked.size(); i++) ranked[i]->third = static_cast<int>(3 * i / ranked.size()) + 1;
}

// Every contig tiled by segments, with dips, gains and bumps multiplied in.
std::vector<Stretch> backgroundOf(const BenchSettings& s, const std::vector<Feature>& features, Random& random)
{
    struct Edge {
        int64_t at;
        double log_factor;  // added at a start, taken off at an end
    };
    std::vector<Stretch> out;
    for (int c = 0; c < static_cast<int>(s.contigs.size()); c++) {
        int64_t length = s.contigs[static_cast<size_t>(c)].length;
        std::vector<Edge> edges;
        // Logs turn overlapping factors into sums: a dip of 0.5 in a segment of 1.2 gives depth
        // 0.6, and the end edge restores 1.2. Clipping to the contig matters for the last segment
        // and for dips near the end.
        auto multiply = [&](int64_t start, int64_t end, double factor) {
            edges.push_back(Edge{std::max<int64_t>(0, start), std::log(factor)});
            edges.push_back(Edge{std::min(length, end), -std::log(factor)});
        };
        for (int64_t at = 0; at < length;) {
            int64_t end = at + std::llround(between(random, SEGMENT_LENGTH));
            multiply(at, end, between(random, SEGMENT_DEPTH));
            at = end;
        }
        for (int64_t at = std::llround(DIP_SPACING * random.uniform()); at < length;
             at += std::llround(DIP_SPACING * (0.5 + random.uniform())))
            multiply(at, at + std::llround(between(random, DIP_LENGTH)), between(random, DIP_DEPTH));
        for (const Feature& f : features)
            if (f.contig == c && (f.kind == Kind::Gain || f.kind == Kind::Bump)) multiply(f.start, f.end, f.strength);
        std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.at < b.at; });
        double log_depth = 0.0;
        int64_t from = 0;
        for (const Edge& e : edges) {
            // The stretch up to an edge has the depth before that edge is applied. Edges at one
            // position emit nothing between them, so no stretch is empty.
            if (e.at > from) out.push_back(Stretch{c, from, e.at, std::exp(log_depth)});
            from = std::max(from, e.at);
            log_depth += e.log_factor;
        }
        if (from < length) out.push_back(Stretch{c, from, length, std::exp(log_depth)});
    }
    return out;
}

}  // namespace

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Sharp: return "sharp";
    case Kind::Broad: return "broad";
    case Kind::Gain: return "gain";
    case Kind::Bump: return "bump";
    case Kind::Pileup: return "pileup";
    }
    return "?";
}

Plan planData(const BenchSettings& s, Random& random)
{
    int64_t genome = 0, longest = 0;
    for (const Contig& c : s.contigs) {
        genome += c.length;
        longest = std::max(longest, c.length);
    }
    // Also stops an empty contig list here, before Placer reads the last of its running sums.
    if (longest < 1000) throw std::runtime_error("the genome needs a contig of 1 kb or more to draw fragments on");
    double mb = static_cast<double>(genome) / 1e6;

    Plan plan;
    Placer placer(s.contigs);
    placeArtefacts(s, mb, random, placer, plan.features);
    placePlanted(s, mb, random, placer, plan.features);
    assignThirds(plan.features, Kind::Sharp);
    assignThirds(plan.features, Kind::Broad);

    // The mean background per kb follows from the reads left once the
    // planted fragments (which scale with it) and the pileups are taken out.
    double planted_kb = 0.0;
    int64_t pileups = 0;
    for (Feature& f : plan.features) {
        // Tested first because a domain is Kind::Broad too. The boost acts on the excess over
        // background: fold 3 and boost 10 give 1 + 2 * 10 = 21.
        if (!f.patches.empty()) {  // a domain: its excess over background grows, as its parts' do
            f.strength = 1.0 + (f.strength - 1.0) * s.signal_boost;
            for (Patch& p : f.patches) p.extra *= s.signal_boost;
        } else if (f.kind == Kind::Sharp || f.kind == Kind::Broad) {
            f.strength *= s.signal_boost;
        }
        if (f.kind == Kind::Sharp) planted_kb += f.strength;
        // Broad strength is per kb of region, so length counts: strength 2 over 5 kb adds 10,
        // while a sharp peak adds its strength once.
        if (f.kind == Kind::Broad && f.patches.empty()) planted_kb += f.strength * static_cast<double>(f.end - f.start) / 1000.0;
        for (const Patch& p : f.patches) planted_kb += p.spread > 0 ? p.extra : p.extra * static_cast<double>(p.end - p.start) / 1000.0;
        if (f.kind == Kind::Pileup) pileups += f.fragments;
    }
    if (pileups >= s.chip_reads) throw std::runtime_error("too few ChIP reads for the pileups: give more reads");
    // Solves reads = rate * (genome kb + planted kb). With 1,000,000 reads after pileups, 10,000
    // kb and planted_kb 2,500, the rate is 80 per kb, and a sharp peak of strength 10 gets 800
    // fragments.
    double per_kb = static_cast<double>(s.chip_reads - pileups) / (static_cast<double>(genome) / 1000.0 + planted_kb);
    int64_t planted = 0;
    for (Feature& f : plan.features) {
        if (f.kind == Kind::Sharp) f.fragments = std::llround(f.strength * per_kb);
        if (f.kind == Kind::Broad && f.patches.empty()) f.fragments = std::llround(f.strength * per_kb * static_cast<double>(f.end - f.start) / 1000.0);
        // A domain's count is the sum of its rounded parts, so that the truth agrees with what is
        // drawn patch by patch.
        if (!f.patches.empty()) f.fragments = 0;
        for (Patch& p : f.patches) {  // a sharp peak's strength is per peak, as outside domains
            p.fragments = std::llround(p.extra * per_kb * (p.spread > 0 ? 1.0 : static_cast<double>(p.end - p.start) / 1000.0));
            f.fragments += p.fragments;
        }
        if (f.kind == Kind::Sharp || f.kind == Kind::Broad) planted += f.fragments;
    }
    // Takes up what rounding left over, so the parts add up to chip_reads unless planted counts
    // round up past it, where the floor of 0 applies.
    plan.chip_background = std::max<int64_t>(0, s.chip_reads - pileups - planted);
    plan.background = backgroundOf(s, plan.features, random);
    // The order Plan promises. Places are disjoint, so no two starts on a contig tie and the
    // result is fixed.
    std::sort(plan.features.begin(), plan.features.end(), [](const Feature& a, const Feature& b) {
        return a.contig != b.contig ? a.contig < b.contig : a.start < b.start;
    });
    return plan;
}
