#include "self_background.h"

#include <algorithm>
#include <cmath>

#include "significance.h"

const int SELF_FLANKS[2] = {5000, 25000};

namespace {

// The median of counts whose values are whole numbers, read between the
// blocks at the middle value as if each value spread over [v - 1/2, v + 1/2):
// sparse blocks (mostly 0 and 1) then give a level near their mean, where the
// plain median would jump to a whole read.
double interpolatedMedian(std::vector<int64_t> counts)
{
    std::sort(counts.begin(), counts.end());
    const double half = counts.size() / 2.0;
    const int64_t m = counts[counts.size() / 2];
    const auto lo = std::lower_bound(counts.begin(), counts.end(), m), hi = std::upper_bound(lo, counts.end(), m);
    const double below = static_cast<double>(lo - counts.begin()), at = static_cast<double>(hi - lo);
    return std::max(0.0, static_cast<double>(m) - 0.5 + (half - below) / at);
}

}  // namespace

SelfBackground::SelfBackground(const ContigReads& chip, int64_t contig_length, int fragment_length)
    : origin_(1 - fragment_length), contig_length_(contig_length), fragment_length_(fragment_length)
{
    blocks_.assign(static_cast<size_t>(blockOf(contig_length - 1) + 1), 0);
    for (int32_t s : chip.all)
        if (s >= origin_ && s < contig_length) blocks_[static_cast<size_t>(blockOf(s))]++;
}

int64_t SelfBackground::positionsIn(int64_t block) const
{
    const int64_t start = origin_ + block * SELF_BLOCK;
    return std::min<int64_t>(SELF_BLOCK, contig_length_ - start);  // the last block ends with the contig
}

double SelfBackground::nearLevel(int64_t first_block, int64_t last_block, int half_width) const
{
    const int64_t reach = half_width / SELF_BLOCK, n = static_cast<int64_t>(blocks_.size());
    std::vector<int64_t> flank;
    for (int64_t k = std::max<int64_t>(0, first_block - reach); k <= std::min(n - 1, last_block + reach); k++)
        if (k < first_block || k > last_block) flank.push_back(k);
    int64_t starts = 0, positions = 0;
    for (int64_t k : flank) starts += blocks_[k], positions += positionsIn(k);
    if (positions == 0) return 0;  // a contig no longer than the candidate has no flanks
    const double per_block = static_cast<double>(starts) / positions * SELF_BLOCK;
    int64_t neighbour = 1;  // the fewest starts a block of a neighbour's peak holds
    while (log10PoissonUpper(neighbour, per_block) >= std::log10(SELF_NEIGHBOUR_TAIL)) neighbour++;
    starts = positions = 0;
    for (int64_t k : flank)
        if (blocks_[k] < neighbour) starts += blocks_[k], positions += positionsIn(k);
    return positions > 0 ? static_cast<double>(starts) / positions : 0;
}

double SelfBackground::wideLevel(int64_t first_block, int64_t last_block) const
{
    const int64_t reach = SELF_WIDE_FLANK / SELF_BLOCK, n = static_cast<int64_t>(blocks_.size());
    double densest = 0;
    for (int side : {-1, 1}) {
        std::vector<int64_t> counts;
        for (int64_t i = 1; i <= reach; i++) {
            const int64_t k = side < 0 ? first_block - i : last_block + i;
            if (k < 0 || k >= n) break;
            if (positionsIn(k) == SELF_BLOCK) counts.push_back(blocks_[k]);  // whole blocks only
        }
        if (!counts.empty()) densest = std::max(densest, interpolatedMedian(counts) / SELF_BLOCK);
    }
    return densest;
}

double SelfBackground::expected(int64_t first, int64_t last, int64_t length) const
{
    const int64_t a = blockOf(std::max(first, origin_)), b = blockOf(std::min(last, contig_length_ - 1));
    double level = wideLevel(a, b);
    for (int w : SELF_FLANKS) level = std::max(level, nearLevel(a, b, w));
    return level * static_cast<double>(length);
}

std::vector<int64_t> SelfBackground::changePoints() const
{
    std::vector<int64_t> at = {0};
    for (size_t k = 0; k < blocks_.size(); k++) {
        const int64_t start = origin_ + static_cast<int64_t>(k) * SELF_BLOCK;
        for (int64_t x : {start, start + fragment_length_ - 1})  // x enters the block, x - L + 1 does
            if (x > 0 && x < contig_length_) at.push_back(x);
    }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    return at;
}

void useFlanksAsControl(Evidence& e, const SelfBackground& background)
{
    const int64_t L = e.span - (e.stop - e.start);
    const int64_t first = static_cast<int64_t>(e.start) - L + 1, last = e.stop;
    e.control = background.expected(first, last, e.span);
    e.summit_control = background.expected(first, last, L);
}
