#include "self_background.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "count_tails.h"

const int SELF_FLANKS[2] = {5000, 25000};

namespace {

// The median of counts whose values are whole numbers, read between the
// blocks at the middle value as if each value spread over [v - 1/2, v + 1/2):
// sparse blocks (mostly 0 and 1) then give a level near their mean, where the
// plain median would jump to a whole read.
double interpolatedMedian(int64_t* counts, size_t n)
{
    std::nth_element(counts, counts + n / 2, counts + n);
    const int64_t m = counts[n / 2];
    double below = 0, at = 0;
    for (size_t i = 0; i < n; i++) below += counts[i] < m, at += counts[i] == m;
    return std::max(0.0, static_cast<double>(m) - 0.5 + (n / 2.0 - below) / at);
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
    const int64_t from = std::max<int64_t>(0, first_block - reach), to = std::min(n - 1, last_block + reach);
    // starts and positions of the flank's blocks holding fewer than `below`,
    // or lying in [keep_from, keep_to]
    auto sum = [&](int64_t below, int64_t keep_from, int64_t keep_to) {
        std::pair<int64_t, int64_t> sums{0, 0};
        for (int64_t k = from; k <= to; k++) {
            if (k == first_block) k = last_block + 1;  // the candidate's own blocks
            if (k > to) break;
            if (blocks_[k] < below || (k >= keep_from && k <= keep_to))
                sums.first += blocks_[k], sums.second += positionsIn(k);
        }
        return sums;
    };
    const auto [starts, positions] = sum(INT64_MAX, 0, -1);
    if (positions == 0) return 0;  // a contig no longer than the candidate has no flanks
    const double per_block = static_cast<double>(starts) / positions * SELF_BLOCK;
    // the fewest starts a block of a neighbour's peak holds: above the level,
    // where the tail falls with every start
    int64_t neighbour = std::max<int64_t>(1, static_cast<int64_t>(per_block));
    while (log10PoissonUpper(neighbour, per_block) >= std::log10(SELF_NEIGHBOUR_TAIL)) neighbour++;
    // dense blocks running on from the candidate's own are the wider
    // enrichment it sits in (a domain, a bump), not a neighbour's peak
    int64_t attached_from = first_block, attached_to = last_block;
    while (attached_from > from && blocks_[attached_from - 1] >= neighbour) attached_from--;
    while (attached_to < to && blocks_[attached_to + 1] >= neighbour) attached_to++;
    const auto [kept, kept_positions] = sum(neighbour, attached_from, attached_to);
    return kept_positions > 0 ? static_cast<double>(kept) / kept_positions : 0;
}

double SelfBackground::wideLevel(int64_t first_block, int64_t last_block) const
{
    const int64_t n = static_cast<int64_t>(blocks_.size());
    std::array<int64_t, SELF_WIDE_FLANK / SELF_BLOCK> counts;
    double densest = 0;
    for (int side : {-1, 1}) {
        size_t held = 0;
        for (int64_t i = 1; i <= static_cast<int64_t>(counts.size()); i++) {
            const int64_t k = side < 0 ? first_block - i : last_block + i;
            if (k < 0 || k >= n) break;
            if (positionsIn(k) == SELF_BLOCK) counts[held++] = blocks_[k];  // whole blocks only
        }
        if (held > 0) densest = std::max(densest, interpolatedMedian(counts.data(), held) / SELF_BLOCK);
    }
    return densest;
}

double SelfBackground::level(int64_t first, int64_t last) const
{
    const int64_t a = blockOf(std::max(first, origin_)), b = blockOf(std::min(last, contig_length_ - 1));
    double level = wideLevel(a, b);
    for (int w : SELF_FLANKS) level = std::max(level, nearLevel(a, b, w));
    return level;
}

double SelfBackground::expected(int64_t first, int64_t last, int64_t length) const
{
    return level(first, last) * static_cast<double>(length);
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
    const double level = background.level(first, last);
    e.control = level * static_cast<double>(e.span);
    e.summit_control = level * static_cast<double>(L);
}
