/*
 * Takes the contigs one by one, reads their ChIP and control reads, adds them to the genome-wide
 * sums and measures the regions the scan returns against those same reads. The sums and the
 * correlation bins are filled before the early exit for a contig without ChIP reads, so its
 * control reads and mappable bases still count. background() derives its ratios from the finished
 * sums, so its figures are partial until collectEvidence has gone through the last contig.
 */
#include "pair_evidence.h"

#include <cmath>

namespace {

constexpr int CORRELATION_BIN = 10000;

struct Correlation {
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;

    void add(const ContigReads& chip, const ContigReads& control, int64_t length)
    {
        // One bin more than the rounded-up count, because bin() clamps a start to the length
        // itself: a length of 20000 gives 3 bins, and a start at 20000 or beyond lands in bin 2.
        std::vector<double> x((length + CORRELATION_BIN - 1) / CORRELATION_BIN + 1, 0), y(x.size(), 0);
        auto bin = [&](int32_t s) { return static_cast<size_t>(std::max<int64_t>(0, std::min<int64_t>(s, length)) / CORRELATION_BIN); };
        for (int32_t s : chip.all) x[bin(s)]++;
        for (int32_t s : control.all) y[bin(s)]++;
        for (size_t i = 0; i < x.size(); i++) {
            n++;
            sx += x[i], sy += y[i], sxx += x[i] * x[i], syy += y[i] * y[i], sxy += x[i] * y[i];
        }
    }
    double value() const
    {
        // Pearson's correlation from the running sums. Bins x = 1, 3 and y = 2, 6 give vx = 4, vy
        // = 16 and a numerator of 8, hence 8 / sqrt(64) = 1. A constant track, or no bins, has no
        // spread and yields 0 instead of a division by zero.
        double vx = n * sxx - sx * sx, vy = n * syy - sy * sy;
        return vx > 0 && vy > 0 ? (n * sxy - sx * sy) / std::sqrt(vx * vy) : 0;
    }
};

}  // namespace

Background PairEvidence::background() const
{
    Background b;
    b.library_ratio = control_fragments > 0 ? static_cast<double>(chip_fragments) / control_fragments : 1;
    b.control_density = mappable_bases > 0 ? control_fragments / mappable_bases : 0;
    b.tests = mappable_bases / BASES_PER_TEST;
    return b;
}

PairEvidence collectEvidence(const RunContigs& run, int max_duplicates, const ScanSettings& settings,
                             Progress& progress)
{
    PairEvidence pair;
    Correlation correlation;
    // Taken from the run's own read counts, since the capped totals in `pair` are complete only
    // after the last contig and the scan needs a ratio from the first one.
    const long double library_ratio =
        run.control_reads > 0 ? static_cast<long double>(run.chip_reads) / run.control_reads : 1;
    for (size_t c = 0; c < run.contigs.size(); c++) {
        const RunContig& contig = run.contigs[c];
        for (int64_t m : contig.mappable) pair.mappable_bases += m;
        ContigReads chip = readContigReads(contig.chip_file, run.fragment_length, max_duplicates);
        ContigReads control = readContigReads(contig.control_file, run.fragment_length, max_duplicates);
        pair.chip_fragments += chip.all.size();
        pair.control_fragments += control.all.size();
        pair.chip_capped_away += chip.capped_away;
        pair.control_capped_away += control.capped_away;
        correlation.add(chip, control, contig.length);
        if (chip.all.empty()) continue;
        ContigScan scan = scanContig(contig, run.window_size, run.fragment_length, library_ratio, settings);
        if (!scan.slope_usable) {
            pair.slope_fallbacks++;
            progress.warning(contig.name + ": the control regression slope is " +
                             (std::isnan(static_cast<double>(scan.slope)) ? std::string("undefined")
                                                                          : "not positive") +
                             "; the library-size ratio scales its control instead");
        }
        pair.threshold_fallbacks += scan.windows_threshold_fallback;
        for (const Region& r : scan.regions) {
            Evidence e = measureRegion(r, chip, control, contig.length, run.fragment_length);
            e.contig = static_cast<int>(c);
            pair.candidates.push_back(e);
        }
    }
    pair.correlation = correlation.value();
    return pair;
}
