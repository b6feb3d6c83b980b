/*
 * Turns fragment starts into a pileup of constant levels, finds the maxima that chance does not
 * explain, and parts a region between them. resolveRegion drives the rest: it takes the levels
 * from pileupLevels, the maxima from supportedMaxima, cuts at empty levels and deep dips, and
 * trims each part's reported extent. Parts, maxima and cuts are all indices into the same level
 * list, so they hold only for that list.
 */
#include "peak_shape.h"

#include <algorithm>
#include <numeric>

#include "count_tails.h"

std::vector<Level> pileupLevels(const std::vector<int32_t>& starts, int start, int stop, int L)
{
    auto first = std::lower_bound(starts.begin(), starts.end(), static_cast<int64_t>(start) - L + 1);
    auto last = std::upper_bound(first, starts.end(), stop);
    std::vector<std::pair<int64_t, int>> steps;  // position, +1 or -1
    steps.reserve(2 * (last - first) + 1);
    for (auto it = first; it != last; ++it) steps.push_back({std::max<int64_t>(*it, start), +1});
    const auto rises = steps.end() - steps.begin();
    // Falls beyond the stop are left out, as the last level runs to the stop anyway. With L = 100,
    // starts 0 and 50 over [0, 199] give heights 1, 2, 1, 0 in stretches of 50.
    for (auto it = first; it != last; ++it)
        if (static_cast<int64_t>(*it) + L <= stop) steps.push_back({static_cast<int64_t>(*it) + L, -1});
    // Rises and falls each come in the starts' order: merged, not sorted.
    std::inplace_merge(steps.begin(), steps.begin() + rises, steps.end());
    std::vector<Level> levels;
    int64_t at = start, height = 0;
    for (size_t i = 0; i < steps.size();) {
        const int64_t position = steps[i].first;
        int64_t next = height;
        for (; i < steps.size() && steps[i].first == position; i++) next += steps[i].second;
        // Where as many fragments end as start the height is unchanged, and the stretch goes on;
        // neighbouring levels thus always differ in height.
        if (next == height) continue;
        if (position > at) levels.push_back({at, position - 1, height});
        at = position;
        height = next;
    }
    levels.push_back({at, stop, height});
    return levels;
}

// Persistence over the levels from the highest down: where two rising parts
// meet at a level, the lower part's maximum is kept when the meeting level
// (the dip between them) makes it unlikely by chance.
std::vector<size_t> supportedMaxima(const std::vector<Level>& levels, double log10_bound)
{
    const size_t n = levels.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Highest first, so when a level is activated its active neighbours are at least as high, and
    // joining two of them makes this level the dip between.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return levels[a].height > levels[b].height; });
    std::vector<size_t> parent(n), top(n);
    std::vector<bool> active(n, false);
    std::iota(parent.begin(), parent.end(), 0);
    std::iota(top.begin(), top.end(), 0);
    auto root = [&](size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    std::vector<size_t> kept;
    for (size_t i : order) {
        active[i] = true;
        for (size_t j : {i - 1, i + 1}) {  // i - 1 wraps past n for the first
            if (j >= n || !active[j]) continue;
            size_t a = root(i), b = root(j);
            if (a == b) continue;
            size_t high = levels[top[a]].height >= levels[top[b]].height ? top[a] : top[b];
            size_t low = high == top[a] ? top[b] : top[a];
            // A level that merely extends a neighbour's slope is itself the lower top and is
            // skipped. Over a dip of 2, a maximum of 10 has a chance near 10^-4.3 and passes a
            // bound of -3, while one of 5, near 10^-1.3, is absorbed.
            if (low != i && log10PoissonUpper(levels[low].height, std::max<double>(1, levels[i].height)) <= log10_bound)
                kept.push_back(low);
            parent[b] = a;
            top[a] = high;
        }
    }
    if (n > 0) kept.push_back(top[root(0)]);
    std::sort(kept.begin(), kept.end());
    return kept;
}

namespace {

// [from, to] of `levels` cut to where the pileup holds 1 / divisor of its highest level.
Region trimmed(const std::vector<Level>& levels, size_t from, size_t to, int divisor)
{
    int64_t highest = 0;
    for (size_t i = from; i <= to; i++) highest = std::max(highest, levels[i].height);
    // Rounded up, so the bound is never below the exact fraction: a highest level of 5 with
    // divisor 2 asks for 3. Only the ends are trimmed; lower levels inside stay.
    const int64_t least = (highest + divisor - 1) / divisor;
    while (from < to && levels[from].height < least) from++;
    while (to > from && levels[to].height < least) to--;
    return {static_cast<int>(levels[from].first), static_cast<int>(levels[to].last)};
}

}  // namespace

std::vector<Part> resolveRegion(const Region& region, const std::vector<int32_t>& starts, int L, int extent_divisor)
{
    const std::vector<Level> levels = pileupLevels(starts, region.start, region.stop, L);
    std::vector<size_t> cuts;  // levels no part keeps
    for (size_t i = 0; i < levels.size(); i++)
        if (levels[i].height == 0) cuts.push_back(i);
    const std::vector<size_t> maxima = supportedMaxima(levels, LOG10_SPLIT_BOUND);
    for (size_t m = 1; m < maxima.size(); m++) {
        size_t dip = maxima[m - 1];
        for (size_t i = maxima[m - 1]; i <= maxima[m]; i++)
            if (levels[i].height < levels[dip].height) dip = i;
        // Maxima of 10 and 8 part at a dip of 4, since 2*4 <= 8, but not at one of 5.
        if (2 * levels[dip].height <= std::min(levels[maxima[m - 1]].height, levels[maxima[m]].height)) cuts.push_back(dip);
    }
    std::sort(cuts.begin(), cuts.end());
    // The end of the list serves as a last cut, closing the final part.
    cuts.push_back(levels.size());
    std::vector<Part> parts;
    size_t from = 0;
    for (size_t cut : cuts) {
        if (cut > from)
            parts.push_back({{static_cast<int>(levels[from].first), static_cast<int>(levels[cut - 1].last)},
                             trimmed(levels, from, cut - 1, extent_divisor)});
        // The cut level belongs to neither side. An empty level may be listed twice, as a gap and
        // as a dip; the repeat then fails `cut > from` and adds no part.
        from = cut + 1;
    }
    if (parts.empty()) parts.push_back({region, region});  // no fragment at all: as the scan gave it
    return parts;
}
