// The chromosome pipeline: opens the outputs, loads the windows' mappability,
// then takes the chromosomes of the range one after the other (reads, scaling
// factor, signal scan, per-window simulation and threshold, region scoring),
// and ends with the final q-value report.  It owns every structure of a run
// and releases each at a fixed step, so a run holds one chromosome's reads at
// a time.
#include "pipeline.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "brenvik.h"
#include "parallel.h"
#include "simulation.h"

namespace {

const char* const OUTPUT_HEADER = "Chr\tStart\tStop\tSample_tags\tAdj_control_tags\tEnrichment\tExcess\tp_value\n";
const char* const WINDOW_REPORT_HEADER = "Chr\tWindow\tAct_reads\tThresh\tFDR\tCount_at_thresh\n";
const char* const CANNOT_CREATE =
    "Error opening file %s for output.\nProgram can create files but not directories. Program exiting.";
const char* const CANNOT_OPEN = "Error opening file %s. Program exiting.";
const char* const CANNOT_READ = "Error reading file %s. Program exiting.";

// Everything a run holds.  A failure releases what exists, closes both
// outputs (keeping the lines written so far) and ends through fatal.
struct Run {
    FILE* out = NULL;
    FILE* final = NULL;
    int max_fact = 0;
    int max_exp = 0;
    long double* factCache = NULL;
    long double* pCache = NULL;
    Window** wa = NULL;
    Data data = NULL;
    generator::State stream; // the seeded stream, from one window's simulations to the next
    int threads = 1;
    // the chromosome in progress
    String cname = NULL;
    Starts sample_starts = NULL;
    Starts control_starts = NULL;

    [[noreturn]] void fail(const char* message, const char* path)
    {
        if (wa != NULL) freeWA(wa);
        if (data != NULL) freeData(data);
        free(pCache);
        free(factCache);
        if (sample_starts != NULL) freeStarts(sample_starts);
        if (control_starts != NULL) freeStarts(control_starts);
        free(cname);
        if (out != NULL) fclose(out);
        if (final != NULL) fclose(final);
        fatal(message, path);
    }

    FILE* openInput(const char* path)
    {
        FILE* in = fopen(path, "r");
        if (in == NULL) fail(CANNOT_OPEN, path);
        return in;
    }

    // The readers take a read error (a directory, a failing disk) for the end
    // of the file; it must not pass for a short or empty input.
    void closeInput(FILE* in, const char* path)
    {
        bool failed = ferror(in) != 0;
        fclose(in);
        if (failed) fail(CANNOT_READ, path);
    }
};

// prefix + chromosome name + suffix, sized from their actual lengths.
String chromosomeFilename(const char* prefix, const char* cname, const char* suffix)
{
    size_t length = strlen(prefix) + strlen(cname) + strlen(suffix);
    String name = (String)safe_malloc(length + 1);
    strcpy(name, prefix);
    strcat(name, cname);
    strcat(name, suffix);
    return name;
}

FILE* openChromosomeFile(Run& run, const char* prefix, const char* suffix)
{
    String path = chromosomeFilename(prefix, run.cname, suffix);
    FILE* in = fopen(path, "r");
    if (in == NULL) run.fail(CANNOT_OPEN, path);
    free(path);
    return in;
}

void closeChromosomeFile(Run& run, FILE* in, const char* prefix, const char* suffix)
{
    bool failed = ferror(in) != 0;
    fclose(in);
    if (failed) run.fail(CANNOT_READ, chromosomeFilename(prefix, run.cname, suffix));
}

void openRun(Run& run)
{
    run.out = fopen(OUTPUT, "w");
    if (run.out == NULL) fatal(CANNOT_CREATE, OUTPUT);
    fputs(OUTPUT_HEADER, run.out);
    run.final = fopen(FINAL, "w");
    if (run.final == NULL) {
        fclose(run.out);
        fatal(CANNOT_CREATE, FINAL);
    }
    run.max_fact = getMaxFact();
    run.max_exp = getMaxExp();
    run.factCache = newCache(run.max_fact);
    run.pCache = newCache(run.max_exp);
    run.wa = newWA();
    run.data = newData();
    FILE* map = run.openInput(MAP_FILENAME);
    getMapFracts(map, run.wa);
    run.closeInput(map, MAP_FILENAME);
    fputs(WINDOW_REPORT_HEADER, stdout);
}

// The windows of one chromosome that hold sample reads, in increasing order:
// simulate, choose a threshold, and score the regions of a chosen one.  The
// simulations run on the helper threads; everything else here happens in
// window order on this thread, a window that cannot be simulated included.
void analyseWindows(Run& run, Window* row, ActThresh* ata, long double scaling_factor)
{
    int last_start = 0;
    int last_stop = -MAX_GAP - 1; // no pending region yet
    try {
        parallel::simulateRow(row, W_PER_C, run.threads, run.stream, [&](int wi, Thresh* ta) {
            Window w = row[wi];
            long double fdr = 0;
            int thresh = findThresh(w, ta, &fdr);
            if (thresh == -1) return;
            int w_start = wi * W_SIZE;
            int w_stop = (wi + 1) * W_SIZE - 1;
            findPeaks(run.out, ata[thresh - MIN_THRESH], run.sample_starts, run.control_starts, run.data,
                      run.pCache, run.factCache, &last_start, &last_stop, w_start, w_stop, scaling_factor,
                      run.max_fact, run.max_exp, run.cname);
            printf("%s\t%d\t%d\t%d\t%.15Lg\t%d\n", run.cname, wi, getWNReads(w), thresh, fdr,
                   getWCount(w, thresh));
        });
    } catch (const simulation::WindowError& e) {
        fatal("%s", e.what()); // as the simulation on one thread ends the run
    }
    if (last_stop > 0)
        fprintfTagData(run.out, run.sample_starts, run.control_starts, run.data, run.pCache, run.factCache,
                       last_start, last_stop, scaling_factor, run.max_fact, run.max_exp, run.cname);
}

// The chromosome's structures, in the fixed order: read-start lists, window
// counts (when the signal was scanned), name.
void releaseChromosome(Run& run, Window* scanned_row)
{
    freeStarts(run.sample_starts);
    freeStarts(run.control_starts);
    if (scanned_row != NULL) freeCounts(scanned_row);
    free(run.cname);
    run.sample_starts = run.control_starts = NULL;
    run.cname = NULL;
}

void processChromosome(Run& run, int cnum)
{
    run.cname = getCname(cnum);
    if (run.cname == NULL) return;
    int bin_size = cnum == 25 ? BIN_SIZE_M : BIN_SIZE;
    Window* row = run.wa[cnum - MIN_CNUM];

    FILE* eland = openChromosomeFile(run, ELAND_PREFIX, ELAND_SUFFIX);
    run.sample_starts = newStarts();
    getNreadsStarts(eland, row, run.sample_starts);
    closeChromosomeFile(run, eland, ELAND_PREFIX, ELAND_SUFFIX);

    FILE* input = openChromosomeFile(run, INPUT_PREFIX, INPUT_SUFFIX);
    run.control_starts = newStarts();
    getStarts(input, run.control_starts);
    closeChromosomeFile(run, input, INPUT_PREFIX, INPUT_SUFFIX);

    long double scaling_factor = getScalingFactor(run.control_starts, run.sample_starts, bin_size);
    // A regression without spread gives no factor at all; scoring against it
    // would be meaningless, so such a chromosome is skipped like a negative one.
    if (scaling_factor < 0 || std::isnan(scaling_factor)) {
        printf(scaling_factor < 0 ? "Error: Scaling factor negative on chromosome %s.  Chromosome skipped.\n"
                                  : "Error: Scaling factor not a number on chromosome %s.  Chromosome skipped.\n",
               run.cname);
        releaseChromosome(run, NULL);
        return;
    }

    FILE* sgr = openChromosomeFile(run, SGR_PREFIX, SGR_SUFFIX);
    ActThresh* ata = newActThreshArray();
    getActCounts(sgr, row, ata);
    closeChromosomeFile(run, sgr, SGR_PREFIX, SGR_SUFFIX);

    analyseWindows(run, row, ata, scaling_factor);

    freeActThreshArray(ata);
    releaseChromosome(run, row);
}

// A full disk or a failed write must not pass for a finished result.
void closeOutput(FILE* f, const char* path)
{
    bool failed = ferror(f) != 0;
    failed = (fclose(f) != 0) || failed;
    if (failed) fatal("Error writing file %s. Program exiting.", path);
}

} // namespace

void runPipeline(const generator::State& stream, int threads)
{
    Run run;
    run.stream = stream;
    run.threads = threads;
    openRun(run);
    for (long long cnum = MIN_CNUM; cnum <= MAX_CNUM; cnum++) processChromosome(run, (int)cnum);
    sortData(run.data);
    fprintfData(run.final, run.data);
    freeWA(run.wa);
    free(run.pCache);
    free(run.factCache);
    closeOutput(run.out, OUTPUT);
    closeOutput(run.final, FINAL);
}
