#include "self_background.h"

#include <algorithm>

const int SELF_FLANKS[2] = {5000, 25000};

namespace {

int64_t startsIn(const std::vector<int32_t>& starts, int64_t a, int64_t b)
{
    if (b < a) return 0;
    auto lo = std::lower_bound(starts.begin(), starts.end(), a);
    return std::upper_bound(lo, starts.end(), b) - lo;
}

}  // namespace

double flankBackground(const ContigReads& chip, int64_t first, int64_t last, int64_t contig_length, int L,
                       int64_t length)
{
    const int64_t inside = startsIn(chip.all, first, last);
    double densest = 0;
    for (int w : SELF_FLANKS) {
        int64_t a = std::max<int64_t>(first - w, 1 - L), b = std::min<int64_t>(last + w, contig_length - 1);
        int64_t positions = (b - a + 1) - (last - first + 1);
        if (positions <= 0) continue;  // a contig no longer than the candidate has no flanks
        double per_position = static_cast<double>(startsIn(chip.all, a, b) - inside) / static_cast<double>(positions);
        densest = std::max(densest, per_position * static_cast<double>(length));
    }
    return densest;
}

void useFlanksAsControl(Evidence& e, const ContigReads& chip, int64_t contig_length, int L)
{
    const int64_t first = static_cast<int64_t>(e.start) - L + 1, last = e.stop;
    e.control = flankBackground(chip, first, last, contig_length, L, e.span);
    e.summit_control = flankBackground(chip, first, last, contig_length, L, L);
}
