/*
 * Finds one contig's candidate regions by filling the engine's structures from reads held in
 * memory. loadContigInputs makes both forms of the reads, capped and uncapped; scanContig takes
 * the uncapped ones and runs over the signal twice, first for its greatest height, which bounds
 * the thresholds, then to record regions at the thresholds the windows chose. The engine's
 * settings are globals, so configure has to run before the windows are allocated, and W_PER_C must
 * not change until the Engine is destroyed.
 */
#include "contig_scan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "brenvik.h"
#include "chosen_thresholds.h"
#include "configuration.h"
#include "failure.h"
#include "held_reads.h"
#include "row_regions.h"
#include "scan.h"

namespace {

void configure(const RunContig& contig, int window_size, int fragment_length, int highest, const ScanSettings& s)
{
    MIN_CNUM = MAX_CNUM = 1;  // one row: the contig
    READ_LENGTH = fragment_length;
    MAX_GAP = s.max_gap;
    MAX_COUNT = s.max_count;
    W_SIZE = window_size;
    // Rounds up so that a partial last window counts: 1001 bases in windows of 500 give 3.
    W_PER_C = static_cast<int>((contig.length + window_size - 1) / window_size);
    BIN_SIZE = contig.mitochondrial ? s.bin_size_mito : s.bin_size;
    BIN_SIZE_M = s.bin_size_mito;
    EXTENDED_REGION_SIZE = s.extended_region_size;
    MAX_REG_EXT = s.max_reg_ext;
    PVAL_THRESH = INFINITY;
    MIN_THRESH = s.min_thresh;
    // One past the highest signal: the top threshold then holds no region, so
    // every window has a threshold to fall back on.
    MAX_THRESH = std::max(highest + 1, s.min_thresh);
    deriveConfiguration();
}

}  // namespace

ContigInputs loadContigInputs(const RunContigs& run, size_t c, int max_duplicates)
{
    if (!run.chip_held || !run.control_held) throw CallError(run.dir + ": the preparation held no reads");
    if (run.signal_of_pairs && !run.chip_pairs) throw CallError(run.dir + ": the preparation held no pairs");
    const RunContig& contig = run.contigs[c];
    ContigInputs in;
    const int L = run.fragment_length;
    EngineInputs& e = in.engine;
    // One call fills both forms: the capped starts are returned, while every start goes to
    // chip_starts.
    in.chip = contigReads(run.chip_held->ends(c), L, positionCap(run.chip_duplicate_fragments, max_duplicates),
                          &e.chip_starts);
    in.control = contigReads(run.control_held->ends(c), L, positionCap(run.control_duplicate_fragments, max_duplicates),
                             &e.control_starts);
    e.signal_of_pairs = run.signal_of_pairs;
    e.fragment_length = L;
    e.length = contig.length;
    if (run.signal_of_pairs) e.pairs = run.chip_pairs->bounds(c);
    return in;
}

int backgroundThreshold(int reads, double mappable, int fragment_length, int lowest, int highest)
{
    // Written as a negation so that NaN is caught too; with no mappable bases there is no mean to
    // compute.
    if (!(mappable > 0)) return lowest;
    // For example, 200 reads of 200 bases over 10000 mappable bases have mean 4, so the bound is 4
    // + 3 * 2 = 10.
    const double mean = static_cast<double>(reads) * fragment_length / mappable;
    const double bound = std::ceil(mean + 3 * std::sqrt(mean));
    // Compared as a double, so a bound too large for an int never reaches the cast.
    return bound >= highest ? highest : std::max(lowest, static_cast<int>(bound));
}

namespace {

struct Engine {
    Window* row = nullptr;
    Starts sample = nullptr, control = nullptr;
    ActThresh* ata = nullptr;

    // Runs on each way out of scanContig, exceptions included. The loop reads the global W_PER_C,
    // which must still be the count the row was allocated with.
    ~Engine()
    {
        if (ata != nullptr) freeActThreshArray(ata);
        if (row != nullptr) {
            for (int wi = 0; wi < W_PER_C; wi++) {
                free(row[wi]->counts);
                free(row[wi]);
            }
            free(row);
        }
        if (sample != nullptr) freeStarts(sample);
        if (control != nullptr) freeStarts(control);
    }
};

}  // namespace

ContigScan scanContig(const RunContig& contig, EngineInputs in, int window_size, int fragment_length,
                      const ScanSettings& settings)
{
    ContigScan scan;
    in.forEachSignalStep([&](int, int height) { scan.highest_signal = std::max(scan.highest_signal, height); });
    configure(contig, window_size, fragment_length, scan.highest_signal, settings);
    Engine e;
    e.row = static_cast<Window*>(safe_malloc(W_PER_C * sizeof(Window)));
    for (int wi = 0; wi < W_PER_C; wi++) {
        e.row[wi] = newWindow();
        e.row[wi]->map_fract = static_cast<long double>(contig.mappable[wi]) / W_SIZE;
    }
    e.sample = newStarts();
    loadSampleStarts(e.row, e.sample, in.chip_starts);
    e.control = newStarts();
    loadStarts(e.control, in.control_starts);
    // The control starts are not needed again, but chip_starts has to stay: the second pass below
    // may build the signal from it.
    in.control_starts = {};

    scan.slope = getScalingFactor(e.control, e.sample, BIN_SIZE);
    // NaN fails this test as well, so it also marks the slope unusable.
    if (!(scan.slope > 0)) scan.slope_usable = false;
    // Each window's threshold is known from its reads before the signal is
    // scanned, so only those thresholds' regions are kept.
    std::vector<int> threshold(static_cast<size_t>(W_PER_C));  // of the windows with reads
    std::vector<int> chosen;
    for (int wi = 0; wi < W_PER_C; wi++) {
        Window w = e.row[wi];
        // A window without reads keeps threshold 0, which is never looked up: the assembly loop
        // below skips it by the same test.
        if (getWNReads(w) == 0) continue;
        scan.windows_with_reads++;
        threshold[static_cast<size_t>(wi)] = backgroundThreshold(
            getWNReads(w), static_cast<double>(w->map_fract) * W_SIZE, READ_LENGTH, MIN_THRESH, MAX_THRESH);
        chosen.push_back(threshold[static_cast<size_t>(wi)]);
    }
    ChosenThresholds scanned(std::move(chosen));
    in.forEachSignalStep([&](int pos, int height) { scanned.step(pos, height); });
    in = EngineInputs();
    e.ata = scanned.engineArray();

    RegionExtents extents;  // the call scores them its own way
    RowRegions<RegionExtents> regions(e.ata, extents);
    for (int wi = 0; wi < W_PER_C; wi++)
        if (getWNReads(e.row[wi]) > 0) regions.window(wi, threshold[static_cast<size_t>(wi)]);
    // The extents are read only after every window with reads has been handed over, in position
    // order, and the assembly finished.
    regions.finish();
    scan.regions.reserve(extents.regions.size());
    for (const RegionExtents::Extent& r : extents.regions) scan.regions.push_back({r.start, r.stop});
    return scan;
}
