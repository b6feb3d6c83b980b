/*
 * Pairs each oracle peak with its strongest overlapping peak in lists a and b, fits the IDR model
 * to the signals of the peaks found in both, and spreads the result back over the whole oracle
 * list. The fit sees only matched pairs, so `which` carries each pair's oracle index between the
 * two numberings.
 */
#include "idr_peaks.h"

#include <algorithm>
#include <cmath>

namespace {

// For each oracle peak, the index of the strongest peak of `list` that
// overlaps it (the first of equals), or -1.
std::vector<long> strongestOverlaps(const PeakList& oracle, const PeakList& list)
{
    std::vector<long> found(oracle.size(), -1);
    // Moves forward only, which relies on both lists being sorted by contig and position. The
    // inner loop scans ahead with its own j and leaves `first` alone, because one long peak may
    // overlap several oracle peaks.
    size_t first = 0;  // the first peak of `list` that may still overlap
    for (size_t i = 0; i < oracle.size(); i++) {
        const RankedPeak& o = oracle[i];
        while (first < list.size() && (list[first].contig < o.contig ||
                                       (list[first].contig == o.contig && list[first].stop < o.start)))
            first++;
        // Ends are inclusive, so touching on one base counts: for an oracle peak at 100 to 200,
        // peaks at 50 to 100 (signal 5) and 180 to 250 (signal 9) both overlap, and the second is
        // taken.
        for (size_t j = first; j < list.size() && list[j].contig == o.contig && list[j].start <= o.stop; j++)
            if (found[i] < 0 || list[j].signal > list[static_cast<size_t>(found[i])].signal) found[i] = static_cast<long>(j);
    }
    return found;
}

}  // namespace

OracleIdr oracleIdr(const PeakList& oracle, const PeakList& a, const PeakList& b, double threshold, int threads)
{
    const std::vector<long> in_a = strongestOverlaps(oracle, a), in_b = strongestOverlaps(oracle, b);
    std::vector<double> x, y;
    std::vector<size_t> which;
    for (size_t i = 0; i < oracle.size(); i++) {
        if (in_a[i] < 0 || in_b[i] < 0) continue;
        x.push_back(a[static_cast<size_t>(in_a[i])].signal);
        y.push_back(b[static_cast<size_t>(in_b[i])].signal);
        which.push_back(i);
    }
    OracleIdr result;
    result.matched = which.size();
    result.a.assign(oracle.size(), std::nan(""));
    result.b = result.a;
    for (size_t k = 0; k < which.size(); k++) {
        result.a[which[k]] = x[k];
        result.b[which[k]] = y[k];
    }
    result.fit = fitIdrFromStarts(x, y, idrStarts(), 1e-6, 500, threads);  // good to far more digits than the IDR needs
    result.local.assign(oracle.size(), 1.0);
    result.global.assign(oracle.size(), 1.0);
    result.separated = result.fit.separated;
    // Without separation the loop does not run, and the matched peaks keep the 1.0 that unmatched
    // ones have.
    for (size_t k = 0; k < which.size() && result.separated; k++) {
        result.local[which[k]] = result.fit.local[k];
        result.global[which[k]] = result.fit.global[k];
    }
    result.passing = static_cast<size_t>(
        std::count_if(result.global.begin(), result.global.end(), [&](double v) { return v <= threshold; }));
    result.fit.local.clear();
    result.fit.global.clear();
    return result;
}
