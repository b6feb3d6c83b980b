#include "simulate.h"

#include <algorithm>
#include <cmath>

#include "random.h"

namespace {

const int READ_LENGTHS[] = {36, 50, 76, 101};  // mixed, as pooled runs are

// A fragment's two ends; one of them is sequenced.
void addFragment(Random& random, int chrom, int64_t size, int64_t start, int64_t length, std::vector<SimRead>& out)
{
    if (start < 0 || start + length > size) return;
    int64_t read = std::min<int64_t>(READ_LENGTHS[random.below(4)], length);
    bool reverse = random.coin();
    if (reverse) out.push_back(SimRead{chrom, start + length - read, start + length, true});
    else out.push_back(SimRead{chrom, start, start + read, false});
}

int64_t fragmentLength(Random& random, int mean)
{
    return std::max<int64_t>(60, std::llround(mean + 0.1 * mean * random.normal()));
}

// The background as stretches of even read density, laid down alike in both
// samples: long segments of varying depth, as mappability, base composition
// and copy number give, with short bumps of open chromatin on top.  That the
// control shares them is what lets its counts scale to the sample's.
struct Stretch {
    int64_t start, end;
    double density;  // fragments per base
};

std::vector<Stretch> backgroundOf(Random& random, int64_t size, double density)
{
    std::vector<Stretch> stretches;
    for (int64_t at = 0; at < size;) {
        int64_t end = std::min(size, at + 300000 + random.below(400000));
        stretches.push_back(Stretch{at, end, density * (0.7 + 0.6 * random.uniform())});
        at = end;
    }
    for (int64_t at = 0; at + 50000 < size; at += 250000 + random.below(250000)) {
        int64_t start = at + random.below(50000);
        int64_t end = std::min(size, start + 5000 + random.below(20000));
        stretches.push_back(Stretch{start, end, density * (0.2 + 0.4 * random.uniform())});
    }
    return stretches;
}

void addBackground(Random& random, const SimSettings& s, int chrom, const std::vector<Stretch>& stretches,
                   std::vector<SimRead>& out)
{
    int64_t size = s.chroms[static_cast<size_t>(chrom)].size;
    for (const Stretch& b : stretches) {
        int64_t n = std::llround(b.density * static_cast<double>(b.end - b.start));
        for (int64_t i = 0; i < n; i++) {
            int64_t length = fragmentLength(random, s.fragment_length);
            addFragment(random, chrom, size, b.start + random.below(b.end - b.start), length, out);
        }
    }
}

}  // namespace

SimData simulate(const SimSettings& s)
{
    Random random(s.seed);
    SimData data;
    int64_t genome = 0;
    for (const SimChrom& c : s.chroms) genome += c.size;
    double density = static_cast<double>(s.background_reads) / static_cast<double>(genome);

    for (int chrom = 0; chrom < static_cast<int>(s.chroms.size()); chrom++) {
        int64_t size = s.chroms[static_cast<size_t>(chrom)].size;
        std::vector<Stretch> background = backgroundOf(random, size, density);
        addBackground(random, s, chrom, background, data.chip);
        addBackground(random, s, chrom, background, data.control);

        // Planted regions, kept apart so that each stands alone.  A region's
        // fragments centre on a spread around its middle; the region is where
        // nearly all of them fall.
        for (int64_t at = s.peak_spacing / 2; at + s.peak_spacing / 2 < size;
             at += s.peak_spacing / 2 + random.below(s.peak_spacing)) {
            int64_t middle = at + random.below(s.peak_spacing / 4);
            double spread = 40.0 + random.uniform() * 110.0;
            int fragments = static_cast<int>(std::lround(std::exp(std::log(40.0) + random.uniform() * std::log(250.0 / 40.0))));
            for (int i = 0; i < fragments; i++) {
                int64_t length = fragmentLength(random, s.fragment_length);
                int64_t centre = middle + std::llround(spread * random.normal());
                addFragment(random, chrom, size, centre - length / 2, length, data.chip);
            }
            int64_t reach = std::llround(2.0 * spread) + s.fragment_length / 2;
            data.peaks.push_back(SimPeak{chrom, std::max<int64_t>(0, middle - reach), std::min(size, middle + reach), fragments});
        }
    }
    auto order = [](const SimRead& a, const SimRead& b) {
        if (a.chrom != b.chrom) return a.chrom < b.chrom;
        if (a.start != b.start) return a.start < b.start;
        return a.end != b.end ? a.end < b.end : a.reverse < b.reverse;
    };
    std::sort(data.chip.begin(), data.chip.end(), order);
    std::sort(data.control.begin(), data.control.end(), order);
    return data;
}
