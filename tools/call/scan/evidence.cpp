#include "evidence.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "summit_place.h"

const int CONTROL_WIDENINGS[4] = {0, 500, 5000, 25000};

namespace {

// The most starts in [first, last] within `width` bases of each other.
int64_t mostWithin(const std::vector<int32_t>& starts, int64_t first, int64_t last, int width)
{
    auto lo = std::lower_bound(starts.begin(), starts.end(), first);
    auto hi = std::upper_bound(lo, starts.end(), last);
    int64_t most = 0;
    for (auto a = lo, b = lo; b != hi; ++b) {
        while (*b - *a >= width) ++a;
        most = std::max<int64_t>(most, b - a + 1);
    }
    return most;
}

// The highest point of the fragment pileup over [start, stop]: the middle of
// its highest plateau.  Where separate plateaus reach the same height (a top
// broken by a dip, or two sites alike), the one whose middle is nearest the
// middle of the stretch they span, the leftmost of two as near; the summit so
// stays on a highest base, yet central to a top broken by a dip.
void pileupSummit(const std::vector<int32_t>& starts, int start, int stop, int L, int& summit, int64_t& height)
{
    auto first = std::lower_bound(starts.begin(), starts.end(), static_cast<int64_t>(start) - L + 1);
    auto last = std::upper_bound(first, starts.end(), stop);
    std::vector<std::pair<int64_t, int>> steps;  // position, +1 or -1
    steps.reserve(2 * (last - first));
    for (auto it = first; it != last; ++it) steps.push_back({std::max<int64_t>(*it, start), +1});
    for (auto it = first; it != last; ++it) steps.push_back({static_cast<int64_t>(*it) + L, -1});
    // Rises and falls each come in the starts' order: merged, not sorted.
    std::inplace_merge(steps.begin(), steps.begin() + (last - first), steps.end());
    std::vector<std::pair<int64_t, int64_t>> tops;  // the plateaus at the highest level so far
    height = 0;
    int64_t level = 0;
    for (size_t i = 0; i < steps.size(); i++) {
        level += steps[i].second;
        bool last_at_position = i + 1 == steps.size() || steps[i + 1].first != steps[i].first;
        if (!last_at_position || steps[i].first > stop || level < height || level == 0) continue;
        int64_t plateau_end = std::min<int64_t>(i + 1 < steps.size() ? steps[i + 1].first - 1 : stop, stop);
        if (level > height) tops.clear();
        height = level;
        if (!tops.empty() && tops.back().second + 1 == steps[i].first) tops.back().second = plateau_end;  // one ends, one starts
        else tops.push_back({steps[i].first, plateau_end});
    }
    if (tops.empty()) {
        summit = start + (stop - start) / 2;
        return;
    }
    const int64_t centre2 = tops.front().first + tops.back().second;  // twice the span's middle
    auto off = [&](const std::pair<int64_t, int64_t>& t) { return std::llabs(t.first + t.second - centre2); };
    auto best = std::min_element(tops.begin(), tops.end(), [&](const auto& a, const auto& b) { return off(a) < off(b); });
    summit = static_cast<int>((best->first + best->second) / 2);
}

}  // namespace

double localControl(const ContigReads& control, int64_t first, int64_t last, int64_t contig_length, int L)
{
    double densest = 0;
    const int64_t length = last - first + 1;
    for (int w : CONTROL_WIDENINGS) {
        int64_t a = std::max<int64_t>(first - w, 1 - L), b = std::min<int64_t>(last + w, contig_length - 1);
        auto lo = std::lower_bound(control.all.begin(), control.all.end(), a);
        auto hi = std::upper_bound(lo, control.all.end(), b);
        double scaled = static_cast<double>(hi - lo) * length / static_cast<double>(b - a + 1);
        densest = std::max(densest, scaled);
    }
    return densest;
}

Evidence measureRegion(const Region& region, const ContigReads& chip, const ContigReads& control,
                       int64_t contig_length, int L, bool smoothed_summit)
{
    Evidence e;
    e.start = e.peak_start = region.start;
    e.stop = e.peak_stop = region.stop;
    e.forward = chip.overlapping(chip.forward, region.start, region.stop, L);
    e.reverse = chip.overlapping(chip.reverse, region.start, region.stop, L);
    e.chip = e.forward + e.reverse;
    e.piled = mostWithin(e.forward >= e.reverse ? chip.forward : chip.reverse, region.start - L + 1, region.stop,
                         std::max(1, L / 8));
    e.copies = mostWithin(e.forward >= e.reverse ? chip.forward : chip.reverse, region.start - L + 1, region.stop, 1);
    e.span = static_cast<int64_t>(region.stop) - region.start + L;
    e.control = localControl(control, static_cast<int64_t>(region.start) - L + 1, region.stop, contig_length, L);
    int top = 0;  // the pileup's highest point: what the summit test counts
    pileupSummit(chip.all, region.start, region.stop, L, top, e.summit_height);
    e.summit_control = localControl(control, static_cast<int64_t>(top) - L + 1, top, contig_length, L);
    e.summit = smoothed_summit ? smoothedSummit(chip.all, region.start, region.stop, L) : top;
    return e;
}

std::vector<Region> mappableParts(const Region& region, const std::vector<std::pair<int64_t, int64_t>>& mappable)
{
    std::vector<Region> parts;
    auto it = std::upper_bound(mappable.begin(), mappable.end(), std::make_pair<int64_t, int64_t>(region.start, INT64_MAX));
    if (it != mappable.begin()) --it;  // the interval starting at or before the region may reach into it
    for (; it != mappable.end() && it->first <= region.stop; ++it) {
        const int64_t a = std::max<int64_t>(it->first, region.start), b = std::min<int64_t>(it->second - 1, region.stop);
        if (a <= b) parts.push_back({static_cast<int>(a), static_cast<int>(b)});
    }
    return parts;
}

bool measureMappable(const Region& region, const std::vector<std::pair<int64_t, int64_t>>& mappable,
                     const ContigReads& chip, const ContigReads& control, int64_t contig_length, int L, Evidence& best,
                     bool smoothed_summit)
{
    bool found = false;
    for (const Region& part : mappableParts(region, mappable)) {
        Evidence e = measureRegion(part, chip, control, contig_length, L, smoothed_summit);
        if (!found || e.summit_height > best.summit_height) best = e;
        found = true;
    }
    return found;
}
