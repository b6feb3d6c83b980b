/*
 * Splits a candidate into one line per supported maximum: the fragments reaching its extent are
 * narrowed or widened to `scale`, piled up and searched for maxima, then heights and controls are
 * measured on the original fragments of length L.
 */
#include "summit_calls.h"

#include <algorithm>
#include <cstdlib>

#include "peak_shape.h"

std::vector<Evidence> summitCalls(const Evidence& e, const ContigReads& chip, const ContigReads* control,
                                  int64_t contig_length, int L, int scale)
{
    // The fragments over the extent, each as a window of `scale` around its middle.
    auto lo = std::lower_bound(chip.all.begin(), chip.all.end(), static_cast<int64_t>(e.peak_start) - L + 1);
    std::vector<int32_t> centred(lo, std::upper_bound(lo, chip.all.end(), e.peak_stop));
    // One shift for all keeps the starts sorted: with L = 200 and scale = 100, [s, s + 200)
    // becomes [s + 50, s + 150), the same middle.
    for (int32_t& s : centred) s += (L - scale) / 2;
    const std::vector<Level> levels = pileupLevels(centred, e.peak_start, e.peak_stop, scale);
    const std::vector<size_t> maxima = supportedMaxima(levels, LOG10_SUMMIT_BOUND);
    // No supported maximum also returns the candidate unchanged, so it is not lost.
    if (maxima.size() < 2) return {e};
    auto middle = [&](size_t m) { return static_cast<int>((levels[m].first + levels[m].last) / 2); };
    size_t own = 0;  // the maximum nearest the region's summit
    // The strict comparison leaves a tie with the earlier maximum.
    for (size_t k = 1; k < maxima.size(); k++)
        if (std::llabs(middle(maxima[k]) - e.summit) < std::llabs(middle(maxima[own]) - e.summit)) own = k;
    std::vector<Evidence> lines;
    for (size_t k = 0; k < maxima.size(); k++) {
        Evidence line = e;
        if (k != own) {
            line.summit = middle(maxima[k]);
            line.summit_height = chip.overlapping(chip.all, line.summit, line.summit, L);
            // Starts of the fragments covering the summit: 801 to 1000 for summit 1000 and L =
            // 200.
            if (control != nullptr)
                line.summit_control = localControl(*control, static_cast<int64_t>(line.summit) - L + 1, line.summit,
                                                   contig_length, L);
        }
        lines.push_back(line);
    }
    return lines;
}
