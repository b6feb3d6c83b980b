#include "broad_domains.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

const int DOMAIN_CONTROL_HALF_WIDTHS[2] = {5000, 25000};
const int DOMAIN_REGION_HALF_WIDTH = 250000;
const double DOMAIN_FLOOR_SHARE = 0.5;
const int SELF_BACKGROUND_HALF_WIDTH = 250000;
const int SELF_BLOCK_BASES = 5000;
const double SELF_BLOCK_FRAGMENTS = 20;

namespace {

double depthShare(double control, double control_genome, double chip, double chip_genome);

// A bin that no domain may hold (blacklisted).
constexpr double BARRIER = -INFINITY;

// Fragment centres per bin, as whole numbers: a contig's bins are held
// several times over, so each takes no more room than it needs.
std::vector<uint32_t> centresPerBin(const std::vector<int32_t>& starts, int L, int64_t length, int bin)
{
    const size_t bins = static_cast<size_t>((length + bin - 1) / bin);
    std::vector<uint32_t> counts;
    counts.reserve(bins + 1);  // room for the running sums' last without moving
    counts.assign(bins, 0);
    for (int32_t s : starts) {
        int64_t centre = static_cast<int64_t>(s) + L / 2;
        if (centre >= 0 && centre < length) counts[static_cast<size_t>(centre / bin)]++;
    }
    return counts;
}

// The ChIP fragments expected in a bin: the densest control window around
// it, never below the genome-wide density scaled to the stretch's depth,
// times the library-size ratio.
// Without a control: the ChIP's median block count around it, never below
// the genome-wide density.
class Expectation {
public:
    Expectation(std::vector<uint32_t> background, const std::vector<uint32_t>& chip, const DomainInput& in, int bin)
        : floor_(in.control_density * bin), ratio_(in.library_ratio), bin_(bin)
    {
        if (in.chip_as_background) {
            typicalBlocks(background, in.control_density);
            return;
        }
        prefix_ = runningSums(std::move(background));
        floors_ = regionalFloors(chip, in);
    }
    double at(size_t bin) const
    {
        if (!typical_.empty()) return ratio_ * std::max(floor_, typical_[bin / block_bins_]);
        double densest = floors_[bin / FLOOR_BLOCK_BINS];
        for (int w : DOMAIN_CONTROL_HALF_WIDTHS) densest = std::max(densest, density(prefix_, bin, w / bin_));
        return ratio_ * densest;
    }

private:
    // Running sums of the counts, in place, with a 0 before them: the
    // contig's bins are held once.
    static std::vector<uint32_t> runningSums(std::vector<uint32_t> counts)
    {
        uint32_t before = 0;
        for (uint32_t& c : counts) std::swap(before, c), before += c;
        counts.push_back(before);  // the first slot now holds 0, each next the sum before it
        return counts;
    }
    // Per bin within `reach` bins of `bin`, cut at the contig's ends.
    static double density(const std::vector<uint32_t>& prefix, size_t bin, int64_t reach)
    {
        const int64_t i = static_cast<int64_t>(bin), n = static_cast<int64_t>(prefix.size()) - 1;
        const int64_t lo = std::max<int64_t>(0, i - reach), hi = std::min<int64_t>(n - 1, i + reach);
        return (prefix[hi + 1] - prefix[lo]) / static_cast<double>(hi - lo + 1);
    }

    // The genome's floor per bin at the stretch's depth, per block of bins
    // (the stretch is wide: a bin's own would change it little).
    std::vector<float> regionalFloors(const std::vector<uint32_t>& chip, const DomainInput& in) const
    {
        const size_t bins = chip.size(), blocks = (bins + FLOOR_BLOCK_BINS - 1) / FLOOR_BLOCK_BINS;
        std::vector<double> chip_before(blocks + 1, 0);  // running sums over the blocks
        for (size_t i = 0; i < bins; i++) chip_before[i / FLOOR_BLOCK_BINS + 1] += chip[i];
        for (size_t b = 1; b <= blocks; b++) chip_before[b] += chip_before[b - 1];
        const size_t reach = static_cast<size_t>(DOMAIN_REGION_HALF_WIDTH / bin_) / FLOOR_BLOCK_BINS;
        std::vector<float> floors(blocks);
        for (size_t b = 0; b < blocks; b++) {
            const size_t lo = b - std::min(b, reach), hi = std::min(blocks, b + reach + 1);  // blocks [lo, hi)
            const size_t first = lo * FLOOR_BLOCK_BINS, last = std::min(bins, hi * FLOOR_BLOCK_BINS);  // bins [first, last)
            const double n = static_cast<double>(last - first);
            floors[b] = static_cast<float>(floor_ * depthShare((prefix_[last] - prefix_[first]) / n, in.control_density * bin_,
                                                               (chip_before[hi] - chip_before[lo]) / n, in.chip_density * bin_));
        }
        return floors;
    }

    // The median count per bin of the blocks around each block.
    void typicalBlocks(const std::vector<uint32_t>& counts, double density)
    {
        const double wanted = density > 0 ? SELF_BLOCK_FRAGMENTS / density : SELF_BLOCK_BASES;
        const double bases = std::min<double>(std::max<double>(SELF_BLOCK_BASES, wanted), SELF_BACKGROUND_HALF_WIDTH);
        block_bins_ = std::max<size_t>(1, static_cast<size_t>(std::ceil(bases / bin_)));
        const size_t blocks = (counts.size() + block_bins_ - 1) / block_bins_;
        std::vector<double> per_bin(blocks, 0);
        for (size_t b = 0; b < blocks; b++) {
            const size_t first = b * block_bins_, last = std::min(counts.size(), first + block_bins_);
            double sum = 0;
            for (size_t i = first; i < last; i++) sum += counts[i];
            per_bin[b] = sum / static_cast<double>(last - first);
        }
        const size_t reach = static_cast<size_t>(SELF_BACKGROUND_HALF_WIDTH) / (block_bins_ * static_cast<size_t>(bin_));
        typical_.resize(blocks);
        std::vector<double> window;
        for (size_t b = 0; b < blocks; b++) {
            window.assign(per_bin.begin() + static_cast<std::ptrdiff_t>(b - std::min(b, reach)),
                          per_bin.begin() + static_cast<std::ptrdiff_t>(std::min(blocks, b + reach + 1)));
            auto middle = window.begin() + static_cast<std::ptrdiff_t>(window.size() / 2);
            std::nth_element(window.begin(), middle, window.end());
            typical_[b] = *middle;
        }
    }

    static constexpr size_t FLOOR_BLOCK_BINS = 25;
    std::vector<uint32_t> prefix_;  // running sums of the control's counts per bin
    std::vector<float> floors_;     // per block of FLOOR_BLOCK_BINS
    std::vector<double> typical_;  // without a control: per block
    size_t block_bins_ = 1;
    double floor_, ratio_;
    int bin_;
};

// Densities around a place against the genome's.
double depthShare(double control, double control_genome, double chip, double chip_genome)
{
    if (!(control_genome > 0 && chip_genome > 0)) return 1;
    return std::min(1.0, std::max(DOMAIN_FLOOR_SHARE, std::max(control / control_genome, chip / chip_genome)));
}

// The log-likelihood ratio of a bin's count at `fold` times its expectation
// against the expectation itself.
double binScore(double count, double expected, double fold) { return count * std::log(fold) - expected * (fold - 1); }

bool crossesBlacklist(const std::vector<std::pair<int64_t, int64_t>>& blacklist, int64_t start, int64_t end)
{
    auto after = std::lower_bound(blacklist.begin(), blacklist.end(), std::make_pair(end, int64_t{0}));
    return after != blacklist.begin() && std::prev(after)->second > start;
}

// Bins first..last as the bases their fragments cover, short of the contig's
// ends and of the blacklist beside them.
Region basesOf(size_t first, size_t last, const DomainInput& in, int bin)
{
    const int64_t inner_start = static_cast<int64_t>(first) * bin, inner_end = static_cast<int64_t>(last + 1) * bin;
    int64_t start = std::max<int64_t>(0, inner_start - in.fragment_length / 2);
    int64_t end = std::min(in.length, inner_end + in.fragment_length / 2);
    if (in.blacklist != nullptr)
        for (const auto& [from, to] : *in.blacklist) {
            if (to > start && to <= inner_start) start = to;
            if (from < end && from >= inner_end) end = from;
        }
    return {static_cast<int>(start), static_cast<int>(end - 1)};
}

}  // namespace

namespace {

// The rules below over scores(i) for i < n, so a contig's scores need not be held.
template <typename Scores>
std::vector<Segment> maximalSegmentsOf(size_t n, const Scores& scores, double least);

template <typename Scores>
std::vector<Segment> linkedRunsOf(size_t n, const Scores& scores, const DomainSettings& s)
{
    std::vector<Segment> out;
    auto keep = [&](size_t first, size_t last) {
        if (last < first) return;
        double sum = 0;
        for (size_t i = first; i <= last; i++) sum += scores(i);
        if (sum >= s.least_score) out.push_back({first, last, sum});
    };
    for (const Segment& run : maximalSegmentsOf(n, scores, s.least_score)) {
        // The dips inside that the data tells from the run's enrichment: the
        // maximal segments of the opposite score, where it is strong.  A run
        // ends at one only when it is longer than the stretch on one side of
        // it (up to the next such dip): shorter, it reads as a hole in one
        // domain, longer as the background between two.
        std::vector<double> against(run.last - run.first + 1);
        for (size_t i = run.first; i <= run.last; i++) against[i - run.first] = -scores(i);
        std::vector<Segment> dips = maximalSegments(against, s.split_score);
        size_t from = run.first;  // a run's ends score above 0: a dip never reaches them
        for (size_t k = 0; k < dips.size(); k++) {
            const size_t first = run.first + dips[k].first, last = run.first + dips[k].last;
            const size_t left = first - (k > 0 ? run.first + dips[k - 1].last + 1 : run.first);
            const size_t right = (k + 1 < dips.size() ? run.first + dips[k + 1].first : run.last + 1) - (last + 1);
            if (last - first + 1 <= std::min(left, right)) continue;
            keep(from, first - 1);
            from = last + 1;
        }
        keep(from, run.last);
    }
    return out;
}

template <typename Scores>
std::vector<Segment> maximalSegmentsOf(size_t n, const Scores& scores, double least)
{
    // The segments found so far, each with the running sum before it and at
    // its end; a new positive bin joins the latest segment that starts lower
    // while that one's end is not higher (Ruzzo and Tompa's linear method).
    struct Open {
        size_t first, last;
        double before, after;
    };
    std::vector<Open> open, closed;
    double sum = 0;
    for (size_t i = 0; i < n; i++) {
        const double s = scores(i);
        if (s == BARRIER) {  // nothing joins across it: the segments before it are final
            closed.insert(closed.end(), open.begin(), open.end());
            open.clear();
            sum = 0;
            continue;
        }
        if (!(s > 0)) {
            sum += s;
            continue;
        }
        Open k{i, i, sum, sum + s};
        sum += s;
        for (;;) {
            size_t j = open.size();
            while (j > 0 && !(open[j - 1].before < k.before)) j--;
            if (j == 0 || open[j - 1].after >= k.after) break;
            k.first = open[j - 1].first;
            k.before = open[j - 1].before;
            open.resize(j - 1);
        }
        open.push_back(k);
    }
    closed.insert(closed.end(), open.begin(), open.end());
    std::vector<Segment> out;
    for (const Open& o : closed)
        if (o.after - o.before >= least) out.push_back({o.first, o.last, o.after - o.before});
    return out;
}

// From `from` stepping by `step` (±1) while inside [first, last]: the bin
// after the lowest running sum, once the sum rises `rise` above that low;
// `from` when it never does.
template <typename Score>
size_t levelBegins(size_t from, size_t first, size_t last, int step, const Score& score, double rise)
{
    double sum = 0, low = 0;
    size_t begins = from;
    for (size_t i = from; i >= first && i <= last; i += static_cast<size_t>(step)) {
        sum += score(i);
        if (sum < low) low = sum, begins = i + static_cast<size_t>(step);
        else if (sum - low >= rise) return begins;
    }
    return from;
}

template <typename Count, typename Expected>
Segment edgesAtLevelOf(size_t first, size_t last, const Count& count, const Expected& expected, double fold,
                       const DomainSettings& s)
{
    if (!(fold > s.fold && std::isfinite(fold))) return {first, last, 0};
    auto score = [&](size_t i) { return binScore(count(i), expected(i), fold); };
    const size_t a = levelBegins(first, first, last, +1, score, s.least_score);
    const size_t b = levelBegins(last, first, last, -1, score, s.least_score);
    return a <= b ? Segment{a, b, 0} : Segment{first, last, 0};
}

}  // namespace

Segment edgesAtLevel(size_t first, size_t last, const std::vector<double>& counts, const std::vector<double>& expected,
                     double fold, const DomainSettings& s)
{
    return edgesAtLevelOf(first, last, [&](size_t i) { return counts[i]; }, [&](size_t i) { return expected[i]; }, fold, s);
}

std::vector<Segment> maximalSegments(const std::vector<double>& scores, double least)
{
    return maximalSegmentsOf(scores.size(), [&](size_t i) { return scores[i]; }, least);
}

std::vector<Segment> linkedRuns(const std::vector<double>& scores, const DomainSettings& s)
{
    return linkedRunsOf(scores.size(), [&](size_t i) { return scores[i]; }, s);
}

double regionalDepth(const ContigReads& chip, const ContigReads& control, int64_t first, int64_t last,
                     const DomainInput& in)
{
    if (in.chip_as_background) return 1;
    const int64_t a = std::max<int64_t>(first - DOMAIN_REGION_HALF_WIDTH, 1 - in.fragment_length);
    const int64_t b = std::min<int64_t>(last + DOMAIN_REGION_HALF_WIDTH, in.length - 1);
    auto within = [&](const std::vector<int32_t>& starts) {
        return static_cast<double>(std::upper_bound(starts.begin(), starts.end(), b) -
                                   std::lower_bound(starts.begin(), starts.end(), a)) / static_cast<double>(b - a + 1);
    };
    return depthShare(within(control.all), in.control_density, within(chip.all), in.chip_density);
}

ContigDomains findDomains(const ContigReads& chip, const ContigReads& control, const DomainInput& in,
                          const DomainSettings& s)
{
    ContigDomains out;
    if (in.length <= 0) return out;
    const std::vector<uint32_t> counts = centresPerBin(chip.all, in.fragment_length, in.length, s.bin);
    const Expectation expected(in.chip_as_background ? counts : centresPerBin(control.all, in.fragment_length, in.length, s.bin),
                               counts, in, s.bin);
    auto score = [&](size_t i) {
        const int64_t start = static_cast<int64_t>(i) * s.bin;
        return in.blacklist != nullptr && crossesBlacklist(*in.blacklist, start, start + s.bin)
                   ? BARRIER
                   : binScore(counts[i], expected.at(i), s.fold);
    };
    for (const Segment& run : linkedRunsOf(counts.size(), score, s)) {
        double count = 0, expectation = 0;
        for (size_t i = run.first; i <= run.last; i++) count += counts[i], expectation += expected.at(i);
        const Segment d = edgesAtLevelOf(run.first, run.last, [&](size_t i) { return counts[i]; },
                                         [&](size_t i) { return expected.at(i); }, std::sqrt(count / expectation), s);
        const Region domain = basesOf(d.first, d.last, in, s.bin);
        out.domains.push_back(domain);
        // Strong against the domain's own mean enrichment, so a sharp peak
        // or a dense patch stands out of an even domain of any fold.
        count = expectation = 0;
        for (size_t i = d.first; i <= d.last; i++) count += counts[i], expectation += expected.at(i);
        const double level = std::max(1.0, count / expectation);
        std::vector<double> strong(d.last - d.first + 1);
        for (size_t i = d.first; i <= d.last; i++)
            strong[i - d.first] = binScore(counts[i], level * expected.at(i), s.strong_fold);
        for (const Segment& t : maximalSegments(strong, s.least_score)) {
            Region r = basesOf(d.first + t.first, d.first + t.last, in, s.bin);
            out.strong.push_back({std::max(r.start, domain.start), std::min(r.stop, domain.stop)});
        }
    }
    return out;
}
