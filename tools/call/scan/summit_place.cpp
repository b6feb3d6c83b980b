#include "summit_place.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The centres near a stretch, with their running sums, so that the tent
// density at any base is two binary searches.
struct Centres {
    std::vector<int64_t> at, sum;  // sum[i]: of at[0..i)
    int L;

    int64_t density(int64_t x) const
    {
        const size_t lo = std::upper_bound(at.begin(), at.end(), x - L) - at.begin();
        const size_t mid = std::lower_bound(at.begin() + lo, at.end(), x) - at.begin();
        const size_t hi = std::lower_bound(at.begin() + mid, at.end(), x + L) - at.begin();
        const int64_t left = static_cast<int64_t>(mid - lo) * x - (sum[mid] - sum[lo]);
        const int64_t right = (sum[hi] - sum[mid]) - static_cast<int64_t>(hi - mid) * x;
        return static_cast<int64_t>(hi - lo) * L - left - right;
    }
};

}  // namespace

int smoothedSummit(const std::vector<int32_t>& starts, int start, int stop, int L)
{
    Centres c{{}, {0}, L};
    auto lo = std::upper_bound(starts.begin(), starts.end(), static_cast<int64_t>(start) - L - L / 2);
    auto hi = std::lower_bound(lo, starts.end(), static_cast<int64_t>(stop) + L - L / 2);
    for (auto it = lo; it != hi; ++it) {
        c.at.push_back(static_cast<int64_t>(*it) + L / 2);
        c.sum.push_back(c.sum.back() + c.at.back());
    }
    // A sum of tents rises or falls in straight lines between the centres
    // and the tents' feet, and turns down only at a centre: its highest base
    // in [start, stop] is a centre there or an end of the stretch.
    std::vector<int64_t> candidates = {start, stop};
    for (int64_t x : c.at)
        if (x > start && x < stop) candidates.push_back(x);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    int64_t best = 0;
    std::vector<int64_t> tops;
    for (int64_t x : candidates) {
        const int64_t d = c.density(x);
        if (d > best) tops.clear();
        if (d >= best && d > 0) tops.push_back(x);
        best = std::max(best, d);
    }
    if (tops.empty()) return start + (stop - start) / 2;
    const int64_t middle = (tops.front() + tops.back()) / 2;
    if (c.density(middle) == best) return static_cast<int>(middle);  // a flat top
    auto nearest = std::min_element(tops.begin(), tops.end(), [&](int64_t a, int64_t b) {
        return std::llabs(a - middle) < std::llabs(b - middle);
    });
    return static_cast<int>(*nearest);
}
