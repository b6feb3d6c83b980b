/*
 * Scans one contig for enriched regions by driving an engine whose settings are variables outside
 * this code. scanContig reads the signal track for its highest value, lets configure set the
 * thresholds and window count from it and the contig, and only then allocates. It loads the reads
 * and the signal, settles the control scale, and walks the windows in order, carrying a pending
 * region along. The regions found are copied out before Engine frees the rest.
 */
#include "contig_scan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "brenvik.h"
#include "configuration.h"
#include "failure.h"
#include "scan.h"

namespace {

// The highest value in the signal track, so the threshold range can reach it.
int highestSignal(const std::string& path)
{
    FILE* in = std::fopen(path.c_str(), "r");
    if (in == nullptr) throw CallError("cannot read " + path);
    int pos, height, highest = 0;
    {
        LineScanner scanner(in);
        while (scanner.scanSignalRecord(&pos, &height) == 2)
            if (height > highest) highest = height;
    }
    std::fclose(in);
    return highest;
}

FILE* openInput(const std::string& path)
{
    FILE* in = std::fopen(path.c_str(), "r");
    if (in == nullptr) throw CallError("cannot read " + path);
    return in;
}

void closeInput(FILE* in, const std::string& path)
{
    // The error flag is read first, because fclose ends the stream that holds it.
    bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) throw CallError("error reading " + path);
}

void configure(const RunContig& contig, int window_size, int fragment_length, int highest, const ScanSettings& s)
{
    MIN_CNUM = MAX_CNUM = 1;  // one row: the contig
    READ_LENGTH = fragment_length;
    MAX_GAP = s.max_gap;
    MAX_COUNT = s.max_count;
    W_SIZE = window_size;
    // Rounds up so that a partial last window counts: length 1050 with windows of 100 gives 1149 /
    // 100 = 11.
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

int backgroundThreshold(int reads, double mappable, int fragment_length, int lowest, int highest)
{
    if (!(mappable > 0)) return lowest;
    const double mean = static_cast<double>(reads) * fragment_length / mappable;
    // For example, 50 reads of length 200 over 10000 mappable bases have mean 1, so the bound is 1
    // + 3 = 4.
    const double bound = std::ceil(mean + 3 * std::sqrt(mean));
    // Compared as a double before the cast, so a bound too large for int ends at highest.
    return bound >= highest ? highest : std::max(lowest, static_cast<int>(bound));
}

namespace {

// Owns what the engine allocates for one contig, so a CallError midway, such as for an unreadable
// control file, still releases it. Members start null, and the destructor passes over those never
// made.
struct Engine {
    Window* row = nullptr;
    Starts sample = nullptr, control = nullptr;
    ActThresh* ata = nullptr;
    Data data = nullptr;
    long double *p_cache = nullptr, *fact_cache = nullptr;
    FILE* sink = nullptr;  // the engine's per-region lines are not needed

    ~Engine()
    {
        if (ata != nullptr) freeActThreshArray(ata);
        if (row != nullptr) {
            // W_PER_C must still be the count the row was allocated with, so the next configure
            // has to wait until this object is gone.
            for (int wi = 0; wi < W_PER_C; wi++) {
                free(row[wi]->counts);
                free(row[wi]);
            }
            free(row);
        }
        if (sample != nullptr) freeStarts(sample);
        if (control != nullptr) freeStarts(control);
        if (data != nullptr) freeData(data);
        free(p_cache);
        free(fact_cache);
        if (sink != nullptr) std::fclose(sink);
    }
};

}  // namespace

ContigScan scanContig(const RunContig& contig, int window_size, int fragment_length, long double library_ratio,
                      const ScanSettings& settings)
{
    ContigScan scan;
    scan.highest_signal = highestSignal(contig.signal_file);
    configure(contig, window_size, fragment_length, scan.highest_signal, settings);
    Engine e;
    e.row = static_cast<Window*>(safe_malloc(W_PER_C * sizeof(Window)));
    for (int wi = 0; wi < W_PER_C; wi++) {
        e.row[wi] = newWindow();
        e.row[wi]->map_fract = static_cast<long double>(contig.mappable[wi]) / W_SIZE;
    }
    FILE* in = openInput(contig.chip_file);
    e.sample = newStarts();
    getNreadsStarts(in, e.row, e.sample);
    closeInput(in, contig.chip_file);
    in = openInput(contig.control_file);
    e.control = newStarts();
    getStarts(in, e.control);
    closeInput(in, contig.control_file);

    scan.slope = getScalingFactor(e.control, e.sample, BIN_SIZE);
    long double scale = scan.slope;
    // The negated test also catches NaN; scan.slope keeps the unusable value while the library
    // ratio does the scaling.
    if (!(scan.slope > 0)) {
        scan.slope_usable = false;
        scale = library_ratio;
    }
    in = openInput(contig.signal_file);
    e.ata = newActThreshArray();
    getActCounts(in, e.row, e.ata);
    closeInput(in, contig.signal_file);

    e.data = newData();
    e.sink = std::fopen("/dev/null", "w");
    if (e.sink == nullptr) throw CallError("cannot open /dev/null");
    int max_fact = getMaxFact(), max_exp = getMaxExp();
    e.fact_cache = newCache(max_fact);
    e.p_cache = newCache(max_exp);
    String cname = const_cast<char*>(contig.name.c_str());
    // With MAX_GAP 100 this is -101, so even a region starting at 0 lies 101 away, too far to be
    // joined to it.
    int last_start = 0, last_stop = -MAX_GAP - 1;  // no pending region yet
    for (int wi = 0; wi < W_PER_C; wi++) {
        Window w = e.row[wi];
        if (getWNReads(w) == 0) continue;
        scan.windows_with_reads++;
        const int thresh = backgroundThreshold(getWNReads(w), static_cast<double>(w->map_fract) * W_SIZE,
                                               READ_LENGTH, MIN_THRESH, MAX_THRESH);
        // The table's first entry is for MIN_THRESH, hence the subtraction. Window bounds are
        // inclusive: with W_SIZE 100, window 2 runs from 200 to 299.
        findPeaks(e.sink, e.ata[thresh - MIN_THRESH], e.sample, e.control, e.data, e.p_cache, e.fact_cache,
                  &last_start, &last_stop, wi * W_SIZE, (wi + 1) * W_SIZE - 1, scale, max_fact, max_exp, cname);
    }
    // The last pending region has no later window to complete it, so it is handed over here;
    // last_stop is still negative when none was found.
    if (last_stop > 0)
        fprintfTagData(e.sink, e.sample, e.control, e.data, e.p_cache, e.fact_cache, last_start, last_stop, scale,
                       max_fact, max_exp, cname);
    scan.regions.reserve(e.data->nps);
    for (int i = 0; i < e.data->nps; i++) scan.regions.push_back({e.data->ps[i]->start, e.data->ps[i]->stop});
    return scan;
}
