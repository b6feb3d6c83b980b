#include "significance.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// A split rarer than this among fragments of both strands marks a pile of
// copies on one strand, not the two shoulders a bound site gives.
constexpr double LOG10_STRAND_BOUND = -2;

}  // namespace

double expectedChip(double local_control, int64_t span, const Background& b)
{
    return b.library_ratio * std::max(local_control, b.control_density * span);
}

double foldEnrichment(int64_t summit_height, double summit_expected, double library_ratio)
{
    // Both on the depth of the smaller library: a ChIP deeper than its
    // control is scaled down, a shallower one kept as it is.
    const double scale = library_ratio > 1 ? 1 / library_ratio : 1;
    return (summit_height * scale + ENRICHMENT_PSEUDOCOUNT) / (summit_expected * scale + ENRICHMENT_PSEUDOCOUNT);
}

double dispersionOver(const Background& b, int64_t span)
{
    double q = 0;
    for (const auto& [length, share] : b.paired_lengths) q += share * std::max(0.0, 1 - length / static_cast<double>(span));
    return 1 + q;
}

Score scoreRegion(const Evidence& e, const Background& b)
{
    Score s;
    s.lambda = expectedChip(e.control, e.span, b);
    // A bound site has reads on both strands around it; reads mostly of one
    // strand pass only when spread like the ends of fragments, not piled up
    // (most of them within a few bases).  Fragments of pairs have no strand
    // to split: more than half of them starting on one base are copies.
    bool both_strands = log10StrandImbalance(e.forward, e.reverse) >= LOG10_STRAND_BOUND;
    s.strand_rejected = b.strandless ? mostlyCopiesOfOne(e) : !both_strands && 2 * e.piled > std::max(e.forward, e.reverse);
    // The region's count, and the pileup at its summit against the same local
    // control over one fragment length: a narrow site in a wide region keeps
    // its strength.  The smaller p of the two, doubled for taking it.
    const int64_t fragment_length = e.span - (e.stop - e.start);
    double summit_lambda = expectedChip(e.summit_control, fragment_length, b);
    s.enrichment = foldEnrichment(e.summit_height, summit_lambda, b.library_ratio);
    const double d_region = dispersionOver(b, e.span), d_summit = dispersionOver(b, fragment_length);
    double region = log10PoissonUpper(static_cast<int64_t>(e.chip / d_region), s.lambda / d_region),
           summit = log10PoissonUpper(static_cast<int64_t>(e.summit_height / d_summit), summit_lambda / d_summit);
    s.log10_p = s.strand_rejected ? 0 : std::min(0.0, std::min(region, summit) + std::log10(2.0));
    return s;
}

void assignQValues(std::vector<Score>& scores, double tests, const std::vector<size_t>& peak_of)
{
    std::vector<size_t> order(scores.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return scores[a].log10_p < scores[b].log10_p; });
    std::vector<double> peaks_so_far(order.size());  // the rank: peaks among the scores up to here
    std::vector<bool> seen(scores.size(), false);
    double peaks = 0;
    for (size_t r = 0; r < order.size(); r++) {
        const size_t peak = peak_of.empty() ? order[r] : peak_of[order[r]];
        if (!seen[peak]) peaks++;
        seen[peak] = true;
        peaks_so_far[r] = peaks;
    }
    tests = std::max(tests, peaks);
    double running = 0;  // the smallest q of the ranks below, from the largest p down
    for (size_t r = order.size(); r-- > 0;) {
        double q = scores[order[r]].log10_p + std::log10(tests / peaks_so_far[r]);
        running = std::min(running, q);
        scores[order[r]].log10_q = running;
    }
}
