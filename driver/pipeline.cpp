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
#include "row_regions.h"

namespace {

const char* const OUTPUT_HEADER = "Chr\tStart\tStop\tSample_tags\tAdj_control_tags\tEnrichment\tExcess\tp_value\n";
const char* const WINDOW_REPORT_HEADER = "Chr\tWindow\tAct_reads\tThresh\tFDR\tCount_at_thresh\n";
const char* const CANNOT_CREATE =
    "Error opening file %s for output.\nProgram can create files but not directories. Program exiting.";
const char* const CANNOT_OPEN = "Error opening file %s. Program exiting.";
const char* const CANNOT_READ = "Error reading file %s. Program exiting.";

// One chromosome's inputs, read up to the signal scan, or up to where that
// stopped: a file that could not be opened or read, or a scaling factor that
// skips the chromosome.  Reading never ends the run itself, so the next
// chromosome can be read while the current one is simulated; the pipeline
// ends it on reaching the chromosome, as a serial run would.
struct Chromosome {
    int cnum = 0;
    String cname = NULL;
    Window* row = NULL;
    Starts sample_starts = NULL;
    Starts control_starts = NULL;
    long double scaling_factor = 0;
    ActThresh* ata = NULL;     // once the signal is scanned
    const char* error = NULL;  // CANNOT_OPEN or CANNOT_READ of error_path
    String error_path = NULL;
    const char* fatal = NULL;  // an engine error while it was read ahead
};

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
    int threads = 0;

    [[noreturn]] void fail(const char* message, const char* path);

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

// The chromosome's structures, in the fixed order: read-start lists, window
// counts (when the signal was scanned), trackers, name.
void releaseChromosome(Chromosome& c)
{
    if (c.sample_starts != NULL) freeStarts(c.sample_starts);
    if (c.control_starts != NULL) freeStarts(c.control_starts);
    if (c.ata != NULL) {
        freeCounts(c.row);
        freeActThreshArray(c.ata);
    }
    free(c.cname);
    free(c.error_path);
    c = Chromosome();
}

void Run::fail(const char* message, const char* path)
{
    if (wa != NULL) freeWA(wa);
    if (data != NULL) freeData(data);
    free(pCache);
    free(factCache);
    if (out != NULL) fclose(out);
    if (final != NULL) fclose(final);
    fatal(message, path); // the path may belong to the chromosome, so it is released by the exit
}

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

FILE* openChromosomeFile(Chromosome& c, const char* prefix, const char* suffix)
{
    String path = chromosomeFilename(prefix, c.cname, suffix);
    FILE* in = fopen(path, "r");
    if (in == NULL) {
        c.error = CANNOT_OPEN;
        c.error_path = path;
        return NULL;
    }
    free(path);
    return in;
}

bool closeChromosomeFile(Chromosome& c, FILE* in, const char* prefix, const char* suffix)
{
    bool failed = ferror(in) != 0;
    fclose(in);
    if (failed) {
        c.error = CANNOT_READ;
        c.error_path = chromosomeFilename(prefix, c.cname, suffix);
    }
    return !failed;
}

// A regression without spread gives no factor at all; scoring against it
// would be meaningless, so such a chromosome is skipped like a negative one.
bool skipped(const Chromosome& c)
{
    return c.scaling_factor < 0 || std::isnan(c.scaling_factor);
}

// Sample reads, control reads, scaling factor and, unless it skips the
// chromosome, the signal scan, each only when the one before succeeded.
void readChromosome(Chromosome& c)
{
    int bin_size = c.cnum == 25 ? BIN_SIZE_M : BIN_SIZE;
    FILE* eland = openChromosomeFile(c, ELAND_PREFIX, ELAND_SUFFIX);
    if (eland == NULL) return;
    c.sample_starts = newStarts();
    getNreadsStarts(eland, c.row, c.sample_starts);
    if (!closeChromosomeFile(c, eland, ELAND_PREFIX, ELAND_SUFFIX)) return;

    FILE* input = openChromosomeFile(c, INPUT_PREFIX, INPUT_SUFFIX);
    if (input == NULL) return;
    c.control_starts = newStarts();
    getStarts(input, c.control_starts);
    if (!closeChromosomeFile(c, input, INPUT_PREFIX, INPUT_SUFFIX)) return;

    c.scaling_factor = getScalingFactor(c.control_starts, c.sample_starts, bin_size);
    if (skipped(c)) return;

    FILE* sgr = openChromosomeFile(c, SGR_PREFIX, SGR_SUFFIX);
    if (sgr == NULL) return;
    c.ata = newActThreshArray();
    getActCounts(sgr, c.row, c.ata);
    closeChromosomeFile(c, sgr, SGR_PREFIX, SGR_SUFFIX);
}

void readAhead(void* context)
{
    readChromosome(*(Chromosome*)context);
}

// The chromosome numbered cnum, named, before it is read; false when the
// number names none.
bool nameChromosome(Run& run, long long cnum, Chromosome& c)
{
    c.cname = getCname((int)cnum);
    if (c.cname == NULL) return false;
    c.cnum = (int)cnum;
    c.row = run.wa[cnum - MIN_CNUM];
    return true;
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

// What the hand-over of a chromosome's windows works on.
struct RowAnalysis {
    Chromosome* c;
    int last_window; // the last window with sample reads
    RowRegions<ScoreRegions>* regions;
};

// One simulated window: choose a threshold, score the regions of a chosen
// one, report the window; after the last one, score the pending region.
void takeWindow(void* context, int wi, Thresh* ta)
{
    RowAnalysis& a = *(RowAnalysis*)context;
    Chromosome& c = *a.c;
    Window w = c.row[wi];
    long double fdr = 0;
    int thresh = findThresh(w, ta, &fdr);
    if (thresh != -1) {
        a.regions->window(wi, thresh);
        printf("%s\t%d\t%d\t%d\t%.15Lg\t%d\n", c.cname, wi, getWNReads(w), thresh, fdr, getWCount(w, thresh));
    }
    // Here rather than after the row, so that anything it writes comes before
    // the notices of the chromosome read meanwhile.
    if (wi == a.last_window) a.regions->finish();
}

// The windows of one chromosome that hold sample reads, in increasing order,
// while `next` (when not null) is read.  The simulations run on threads;
// everything else happens in window order on this thread, a window that
// cannot be simulated included.
void analyseWindows(Run& run, Chromosome& c, Chromosome* next)
{
    ScoreRegions scoring = {run.out, c.sample_starts, c.control_starts, run.data, run.pCache, run.factCache,
                            c.scaling_factor, run.max_fact, run.max_exp, c.cname};
    RowRegions<ScoreRegions> regions(c.ata, scoring);
    RowAnalysis a;
    a.c = &c;
    a.last_window = -1;
    a.regions = &regions;
    for (int wi = 0; wi < W_PER_C; wi++)
        if (getWNReads(c.row[wi]) > 0) a.last_window = wi;
    const char* failure = simulateWindows(c.row, W_PER_C, run.threads, takeWindow, &a,
                                          next != NULL ? readAhead : NULL, next);
    if (next != NULL) next->fatal = failure;
}

// Ends the run where a serial run would have ended while reading c.
void failIfUnread(Run& run, const Chromosome& c)
{
    if (c.fatal != NULL) fatal("%s", c.fatal);
    if (c.error != NULL) run.fail(c.error, c.error_path);
}

void processChromosomes(Run& run)
{
    Chromosome current, ahead;
    bool have_ahead = false;
    for (long long cnum = MIN_CNUM; cnum <= MAX_CNUM; cnum++) {
        if (have_ahead) {
            current = ahead;
            ahead = Chromosome();
            have_ahead = false;
        } else {
            if (!nameChromosome(run, cnum, current)) continue;
            readChromosome(current);
        }
        failIfUnread(run, current);
        if (skipped(current)) {
            printf(current.scaling_factor < 0
                       ? "Error: Scaling factor negative on chromosome %s.  Chromosome skipped.\n"
                       : "Error: Scaling factor not a number on chromosome %s.  Chromosome skipped.\n",
                   current.cname);
        } else {
            long long next = cnum + 1;
            while (next <= MAX_CNUM && !nameChromosome(run, next, ahead)) next++;
            have_ahead = next <= MAX_CNUM;
            analyseWindows(run, current, have_ahead ? &ahead : NULL);
        }
        releaseChromosome(current);
        if (have_ahead) cnum = ahead.cnum - 1; // the loop steps to it
    }
}

// A full disk or a failed write must not pass for a finished result.
void closeOutput(FILE* f, const char* path)
{
    bool failed = ferror(f) != 0;
    failed = (fclose(f) != 0) || failed;
    if (failed) fatal("Error writing file %s. Program exiting.", path);
}

} // namespace

void runPipeline(int threads)
{
    Run run;
    run.threads = threads;
    openRun(run);
    processChromosomes(run);
    sortData(run.data);
    fprintfData(run.final, run.data);
    freeWA(run.wa);
    free(run.pCache);
    free(run.factCache);
    closeOutput(run.out, OUTPUT);
    closeOutput(run.final, FINAL);
}
