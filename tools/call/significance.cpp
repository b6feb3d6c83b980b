#include "significance.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// A split rarer than this among fragments of both strands marks a pile of
// copies on one strand, not the two shoulders a bound site gives.
constexpr double LOG10_STRAND_BOUND = -2;

double log10Sum(double a, double b)  // log10(10^a + 10^b)
{
    double hi = std::max(a, b), lo = std::min(a, b);
    return hi + std::log10(1 + std::pow(10.0, lo - hi));
}

}  // namespace

double expectedChip(double local_control, int64_t span, const Background& b)
{
    return b.library_ratio * std::max(local_control, b.control_density * span);
}

double log10PoissonUpper(int64_t k, double lambda)
{
    if (k <= 0) return 0;
    if (lambda <= 0) return -INFINITY;
    const double ln10 = std::log(10.0);
    auto log10Term = [&](int64_t i) { return (-lambda + i * std::log(lambda) - std::lgamma(i + 1.0)) / ln10; };
    if (k > lambda) {  // upper terms fall from the first: sum until they stop mattering
        double first = log10Term(k), sum = 0, term = 1;
        for (int64_t i = k; term > 1e-17 * sum || sum == 0; i++) {
            sum += term;
            term *= lambda / (i + 1);
            if (i - k > 100000) break;
        }
        return first + std::log10(sum);
    }
    // P(X >= k) = 1 - P(X <= k - 1); the lower terms fall from k - 1 down
    double first = log10Term(k - 1), sum = 0, term = 1;
    for (int64_t i = k - 1; i >= 0 && term > 1e-17 * sum; i--) {
        sum += term;
        term *= i / lambda;
    }
    double lower = std::pow(10.0, first + std::log10(sum));  // at most about 1/2 here
    return std::log10(std::max(1e-300, 1 - lower));
}

double log10StrandImbalance(int64_t forward, int64_t reverse)
{
    int64_t n = forward + reverse, m = std::min(forward, reverse);
    if (n == 0) return 0;
    double tail = -INFINITY;  // log10 P(min <= m) for Binomial(n, 1/2), one side
    for (int64_t a = 0; a <= m; a++)
        tail = log10Sum(tail, (std::lgamma(n + 1.0) - std::lgamma(a + 1.0) - std::lgamma(n - a + 1.0)) / std::log(10.0) -
                                  n * std::log10(2.0));
    return std::min(0.0, tail + std::log10(2.0));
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
    s.strand_rejected = b.strandless ? 2 * e.copies > e.chip : !both_strands && 2 * e.piled > std::max(e.forward, e.reverse);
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
