#include "fragment_length.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>

#include "failure.h"
#include "radix_sort.h"
#include "values.h"

namespace {

// Fewer reads on a strand than this leave the profile to noise.
constexpr int64_t MIN_READS_PER_STRAND = 1000;
// Half-width of the moving average the peaks are looked for in: single shifts
// are noisy at low depth, while a fragment peak spans tens of bases.
constexpr int SMOOTHING = 7;

struct Sums {
    double reads = 0, squares = 0;  // of the per-base counts
};

// The counts of (forward, reverse) pairs of 5' ends `d` bases apart, d below
// `pairs.size()`, added to `pairs`.  Forward ends at one base are taken
// together: duplicates would otherwise repeat the same walk.
void countPairs(const std::vector<int32_t>& forward, const std::vector<int32_t>& reverse, std::vector<int64_t>& pairs)
{
    const int64_t span = static_cast<int64_t>(pairs.size());
    size_t first = 0;  // the first reverse end not before the current forward one
    for (size_t i = 0; i < forward.size();) {
        int32_t at = forward[i];
        size_t same = i;
        while (same < forward.size() && forward[same] == at) same++;
        int64_t times = static_cast<int64_t>(same - i);
        i = same;
        while (first < reverse.size() && reverse[first] < at) first++;
        for (size_t j = first; j < reverse.size() && int64_t{reverse[j]} - at < span; j++)
            pairs[static_cast<size_t>(reverse[j] - at)] += times;
    }
}

void addSums(const std::vector<int32_t>& ends, Sums& sums)
{
    for (size_t i = 0; i < ends.size();) {
        size_t same = i;
        while (same < ends.size() && ends[same] == ends[i]) same++;
        double n = static_cast<double>(same - i);
        sums.reads += n;
        sums.squares += n * n;
        i = same;
    }
}

void sortEnds(std::vector<int32_t>& ends)
{
    if (!std::is_sorted(ends.begin(), ends.end())) radix::sortInts(ends);
}

// The mean pair count over the shifts within SMOOTHING of each, from integer
// sums: equal counts give equal means, so a flat stretch has no peak in it.
std::vector<double> smoothed(const std::vector<int64_t>& pairs)
{
    const int n = static_cast<int>(pairs.size());
    std::vector<double> out(pairs.size(), 0);
    for (int d = 0; d < n; d++) {
        int lo = std::max(0, d - SMOOTHING), hi = std::min(n - 1, d + SMOOTHING);
        int64_t sum = 0;
        for (int k = lo; k <= hi; k++) sum += pairs[static_cast<size_t>(k)];
        out[static_cast<size_t>(d)] = static_cast<double>(sum) / (hi - lo + 1);
    }
    return out;
}

// The pair counts and sums over the contigs taken so far.
struct Tally {
    std::vector<int64_t> pairs;  // by d = l - 1
    Sums forward, reverse;
    double bases = 0;

    explicit Tally(int max_length) : pairs(static_cast<size_t>(max_length), 0) {}
    // Every term is a whole number (well below 2^53 as a double), so tallies
    // of parts add up to the same bits in any order.
    void add(const Tally& other)
    {
        for (size_t d = 0; d < pairs.size(); d++) pairs[d] += other.pairs[d];
        forward.reads += other.forward.reads, forward.squares += other.forward.squares;
        reverse.reads += other.reverse.reads, reverse.squares += other.reverse.squares;
        bases += other.bases;
    }
    void add(StrandEnds& c)
    {
        sortEnds(c.forward);
        sortEnds(c.reverse);
        countPairs(c.forward, c.reverse, pairs);
        addSums(c.forward, forward);
        addSums(c.reverse, reverse);
        bases += static_cast<double>(c.length);
    }
};

[[noreturn]] void cannotEstimate(const std::string& why)
{
    throw PrepError("cannot estimate the fragment length from the ChIP reads: " + why +
                    "; give --fragment-length");
}

// The estimate from the tally of every contig.
FragmentLengthEstimate estimateFrom(const Tally& t, int read_length, int max_length)
{
    FragmentLengthEstimate e;
    e.read_length = read_length;
    const std::vector<int64_t>& pairs = t.pairs;
    const Sums &forward = t.forward, &reverse = t.reverse;
    const double bases = t.bases;
    if (forward.reads < MIN_READS_PER_STRAND || reverse.reads < MIN_READS_PER_STRAND)
        cannotEstimate("fewer than " + std::to_string(MIN_READS_PER_STRAND) + " reads on a strand");

    // Pearson's correlation of the two strands' per-base counts over the
    // genome, the reverse one shifted back by l - 1 bases.  The bases a shift
    // moves past a contig's end are too few to matter.
    double mean_f = forward.reads / bases, mean_r = reverse.reads / bases;
    double sd = std::sqrt((forward.squares / bases - mean_f * mean_f) * (reverse.squares / bases - mean_r * mean_r));
    auto correlation = [&](double pair_count) { return (pair_count / bases - mean_f * mean_r) / sd; };
    // The background and the fragment peak come from the smoothed profile:
    // the lowest of single shifts is mostly the lowest of their noise.
    std::vector<double> mean_pairs = smoothed(pairs);
    std::vector<double> s(static_cast<size_t>(max_length) + 1, 0);
    e.profile.assign(static_cast<size_t>(max_length) + 1, 0);
    for (size_t l = 1; l <= static_cast<size_t>(max_length); l++) {
        e.profile[l] = correlation(static_cast<double>(pairs[l - 1]));
        s[l] = correlation(mean_pairs[l - 1]);
    }
    e.minimum = *std::min_element(s.begin() + 1, s.end());

    // The highest peak away from the read length: there the reads' own
    // mappability makes a narrow peak of its own.
    const int margin = std::max(SMOOTHING + 3, read_length / 5);
    int best = 0;
    for (int l = 2; l < max_length; l++) {
        if (std::abs(l - read_length) <= margin) continue;
        const size_t i = static_cast<size_t>(l);
        if (s[i] > s[i - 1] && s[i] >= s[i + 1] && (best == 0 || s[i] > s[static_cast<size_t>(best)])) best = l;
    }
    if (best == 0) cannotEstimate("the strands' correlation has no peak apart from the read length");
    e.fragment_length = best;
    // The read length's peak is narrow: it is taken unsmoothed.
    double at_fragment = s[static_cast<size_t>(best)];
    double at_read = read_length >= 1 && read_length <= max_length ? e.profile[static_cast<size_t>(read_length)] : 0;
    e.nsc = e.minimum > 0 ? at_fragment / e.minimum : 0;  // no background: reads evenly spread elsewhere
    e.rsc = at_read > e.minimum ? (at_fragment - e.minimum) / (at_read - e.minimum) : 0;
    return e;
}

}  // namespace

FragmentLengthEstimate estimateFragmentLength(std::vector<StrandEnds>& contigs, int read_length, int max_length)
{
    Tally t(max_length);
    for (StrandEnds& c : contigs) t.add(c);
    return estimateFrom(t, read_length, max_length);
}

FragmentLengthEstimate estimateFragmentLength(size_t contigs, const std::function<StrandEnds(size_t)>& ends_of,
                                              int read_length, int max_length, int threads)
{
    std::vector<Tally> parts(static_cast<size_t>(std::max(1, threads)), Tally(max_length));
    std::atomic<size_t> next{0};
    auto take = [&](Tally& part) {
        for (size_t c; (c = next++) < contigs;) {
            StrandEnds ends = ends_of(c);
            part.add(ends);
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (size_t t = 1; t < parts.size() && t < contigs; t++) helpers.emplace_back(take, std::ref(parts[t]));
    } catch (const std::system_error&) {  // fewer threads: the contigs are shared out all the same
    }
    take(parts[0]);
    for (std::thread& h : helpers) h.join();
    for (size_t t = 1; t < parts.size(); t++) parts[0].add(parts[t]);
    return estimateFrom(parts[0], read_length, max_length);
}

std::string profileText(const FragmentLengthEstimate& e)
{
    std::string text;
    for (size_t l = 1; l < e.profile.size(); l++)
        text += (l > 1 ? "," : "") + std::to_string(l) + ":" + shortestNumber(e.profile[l]);
    return text;
}

std::vector<int32_t> fragmentStarts(const StrandEnds& ends, int fragment_length)
{
    std::vector<int32_t> starts;
    starts.reserve(ends.forward.size() + ends.reverse.size());
    starts.insert(starts.end(), ends.forward.begin(), ends.forward.end());
    for (int32_t r : ends.reverse) starts.push_back(r - (fragment_length - 1));
    radix::sortInts(starts);
    return starts;
}
