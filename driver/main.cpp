// The entry points.  This file is compiled twice: into brenvik_core without
// the log redirection, and with BRENVIK_LOG_REDIRECT into brenvik_main, whose
// entry sends standard output to the log file for the length of the call.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "brenvik.h"
#include "configuration.h"
#include "pipeline.h"

#ifdef BRENVIK_LOG_REDIRECT
#include <fcntl.h>
#endif

namespace {

void intake(BRENVIK_ENTRY_PARAMS)
{
    (void)l_LOGFILE; // read by the redirection only
    MIN_CNUM = *l_MIN_CNUM;
    MAX_CNUM = *l_MAX_CNUM;
    N_SIMS = *l_N_SIMS;
    READ_LENGTH = *l_READ_LENGTH;
    MAX_GAP = *l_MAX_GAP;
    MIN_FDR = *l_MIN_FDR;
    MAX_COUNT = *l_MAX_COUNT;
    W_SIZE = *l_W_SIZE;
    W_PER_C = *l_W_PER_C;
    BIN_SIZE = *l_BIN_SIZE;
    BIN_SIZE_M = *l_BIN_SIZE_M;
    EXTENDED_REGION_SIZE = *l_EXTENDED_REGION_SIZE;
    PVAL_THRESH = *l_PVAL_THRESH;
    MAX_REG_EXT = *l_MAX_REG_EXT;
    ELAND_PREFIX = *l_ELAND_PREFIX;
    ELAND_SUFFIX = *l_ELAND_SUFFIX;
    SGR_PREFIX = *l_SGR_PREFIX;
    SGR_SUFFIX = *l_SGR_SUFFIX;
    MAP_FILENAME = *l_MAP_FILENAME;
    INPUT_PREFIX = *l_INPUT_PREFIX;
    INPUT_SUFFIX = *l_INPUT_SUFFIX;
    OUTPUT = *l_OUTPUT;
    FINAL = *l_FINAL;
    MIN_THRESH = *l_MIN_THRESH;
    MAX_THRESH = *l_MAX_THRESH;
    deriveConfiguration();
    FILENAME_LENGTH = *l_FILENAME_LENGTH;
    START = *l_START;
    STOP = *l_STOP;
}

void requirePositive(const char* name, int value)
{
    if (value <= 0) fatal("Invalid parameter %s = %d: it must be positive.", name, value);
}

void requireNonNegative(const char* name, int value)
{
    if (value < 0) fatal("Invalid parameter %s = %d: it must not be negative.", name, value);
}

// Positions reach past the chromosome by READ_LENGTH (fragments), MAX_GAP
// (merging) and READ_LENGTH with twice EXTENDED_REGION_SIZE (widened control
// counts); beyond 32 bits they would wrap and silently change the result.
void requireReach(const char* name, int value, long long reach, const char* what)
{
    long long length = (long long)W_PER_C * W_SIZE;
    if (length + reach > INT_MAX)
        fatal("Invalid parameter %s = %d: the chromosome length W_PER_C x W_SIZE (%lld) plus %s reaches positions "
              "beyond %d.",
              name, value, length, what, INT_MAX);
}

long double physicalMemory(void)
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long page_size = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && page_size > 0 ? (long double)pages * page_size : (long double)LLONG_MAX;
}

// The window array is held for the whole run and a chromosome's per-threshold
// counts, trackers and tallies for its pass.  Refuse only when even the bare
// blocks exceed the machine's memory, before hours of allocation end in a
// crash; every block costs the allocator at least a two-word header.
void requireMemory(void)
{
    const long double block = 2 * sizeof(void*);
    const long double memory = physicalMemory();
    const long double row =
        sizeof(Window*) + block + (long double)W_PER_C * (sizeof(Window) + sizeof(struct window) + block);
    const long double windows = (long double)N_CHRS * row;
    if (windows > memory) {
        const bool by_windows = W_PER_C > 1;
        fatal("Invalid parameter %s = %d: %d chromosomes of %d windows need %.0Lf bytes, more than this machine's "
              "memory (%.0Lf bytes).",
              by_windows ? "W_PER_C" : "MAX_CNUM", by_windows ? W_PER_C : MAX_CNUM, N_CHRS, W_PER_C, windows, memory);
    }
    const long double per_threshold = (long double)W_PER_C * sizeof(int) + sizeof(ActThresh) +
                                      sizeof(struct actThresh) + block + 10 * sizeof(Peak) + block + sizeof(Thresh) +
                                      sizeof(struct thresh) + block;
    const long double thresholds = per_threshold * N_THRESHES;
    if (thresholds > memory)
        fatal("Invalid parameter MAX_THRESH = %d: %d thresholds from MIN_THRESH (%d) over %d windows need %.0Lf "
              "bytes, more than this machine's memory (%.0Lf bytes).",
              MAX_THRESH, N_THRESHES, MIN_THRESH, W_PER_C, thresholds, memory);
}

// BRENVIK_THREADS: the threads of the window simulation, 0 (all cores) when
// unset or empty.  The results do not depend on it.
const int MOST_THREADS = 1024;

int requestedThreads(void)
{
    const char* text = getenv("BRENVIK_THREADS");
    if (text == NULL || *text == '\0') return 0;
    char* end = NULL;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (*end != '\0' || errno != 0 || value < 1 || value > MOST_THREADS)
        fatal("Invalid environment variable BRENVIK_THREADS = %s: it must be a whole number from 1 to %d.", text,
              MOST_THREADS);
    return (int)value;
}

// Refuses what would divide by zero, overflow or size an array negatively,
// and what no run can give a meaning to, before any file is opened.
void checkConfiguration(void)
{
    requirePositive("W_SIZE", W_SIZE);
    requirePositive("BIN_SIZE", BIN_SIZE);
    requirePositive("BIN_SIZE_M", BIN_SIZE_M);
    requirePositive("N_SIMS", N_SIMS);           // the simulated mean divides by it
    requirePositive("READ_LENGTH", READ_LENGTH); // a fragment of no bases covers nothing
    requirePositive("MAX_COUNT", MAX_COUNT);     // below 1 no tag would ever be counted
    requireNonNegative("MAX_GAP", MAX_GAP);      // a negative one fakes a pending region at the chromosome start
    requireNonNegative("EXTENDED_REGION_SIZE", EXTENDED_REGION_SIZE); // can make the widened length 0 or negative
    if (W_PER_C < 0) fatal("Invalid parameter W_PER_C = %d: it must not be negative.", W_PER_C);
    if ((long long)W_PER_C * W_SIZE > INT_MAX)
        fatal("Invalid parameter W_PER_C = %d: W_PER_C x W_SIZE (%lld) exceeds %d positions.", W_PER_C,
              (long long)W_PER_C * W_SIZE, INT_MAX);
    requireReach("READ_LENGTH", READ_LENGTH, READ_LENGTH, "READ_LENGTH");
    requireReach("MAX_GAP", MAX_GAP, MAX_GAP + 1LL, "MAX_GAP + 1");
    requireReach("EXTENDED_REGION_SIZE", EXTENDED_REGION_SIZE, READ_LENGTH + 2LL * EXTENDED_REGION_SIZE,
                 "READ_LENGTH and twice EXTENDED_REGION_SIZE");
    if (MIN_THRESH > MAX_THRESH)
        fatal("Invalid parameter MIN_THRESH = %d: it must not exceed MAX_THRESH (%d).", MIN_THRESH, MAX_THRESH);
    if ((long long)MAX_THRESH - MIN_THRESH + 1 > INT_MAX)
        fatal("Invalid parameter MAX_THRESH = %d: the threshold range from MIN_THRESH (%d) is too wide.", MAX_THRESH,
              MIN_THRESH);
    if ((long long)MAX_CNUM - MIN_CNUM + 1 < 0)
        fatal("Invalid parameter MIN_CNUM = %d: it must not exceed MAX_CNUM + 1 (MAX_CNUM = %d).", MIN_CNUM, MAX_CNUM);
    if ((long long)MAX_CNUM - MIN_CNUM + 1 > INT_MAX)
        fatal("Invalid parameter MAX_CNUM = %d: the chromosome range from MIN_CNUM (%d) is too wide.", MAX_CNUM,
              MIN_CNUM);
    requireMemory();
}

#ifdef BRENVIK_LOG_REDIRECT
// Standard output sent to the log file, and what is needed to give it back.
struct LogRedirection {
    int saved_fd = -1; // duplicate of the former standard output; -1 when nothing was redirected
    fpos_t pos;
    bool have_pos = false;
};

LogRedirection redirectToLog(const char* path)
{
    LogRedirection r;
    fflush(stdout);
    r.have_pos = fgetpos(stdout, &r.pos) == 0; // fails harmlessly on pipes and terminals
    r.saved_fd = dup(fileno(stdout));
    if (r.saved_fd < 0) {
        fprintf(stderr, "Warning: cannot redirect standard output to log file %s (%s); output stays where it was.\n",
                path, strerror(errno));
        return r;
    }
    // Opened beside standard output, not in its place, so a failure leaves it intact.
    int log_fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (log_fd < 0 || dup2(log_fd, fileno(stdout)) < 0) {
        fprintf(stderr, "Warning: cannot open log file %s (%s); output stays where it was.\n", path,
                strerror(errno));
        if (log_fd >= 0) close(log_fd);
        close(r.saved_fd);
        r.saved_fd = -1;
        return r;
    }
    close(log_fd);
    clearerr(stdout); // a write error from now on is the log's
    return r;
}

// A log cut by a full disk must not pass for a finished run.
void restoreFromLog(LogRedirection const& r, const char* path)
{
    if (r.saved_fd < 0) return;
    bool failed = fflush(stdout) != 0 || ferror(stdout) != 0;
    dup2(r.saved_fd, fileno(stdout));
    close(r.saved_fd);
    clearerr(stdout);
    if (r.have_pos) fsetpos(stdout, &r.pos);
    if (failed) fatal("Error writing file %s. Program exiting.", path);
}
#endif

// One whole call; a null seed seeds the generator from the clock.
void run(BRENVIK_ENTRY_PARAMS, const int* seed)
{
    intake(BRENVIK_ENTRY_ARGS);
    checkConfiguration();
    const int threads = requestedThreads();
#ifdef BRENVIK_LOG_REDIRECT
    LogRedirection redirection = redirectToLog(*l_LOGFILE);
#endif
    if (seed != NULL)
        RandomizeSeed(*seed);
    else
        Randomize();
    runPipeline(threads);
#ifdef BRENVIK_LOG_REDIRECT
    restoreFromLog(redirection, *l_LOGFILE);
#endif
}

} // namespace

void BrenvikMain(BRENVIK_ENTRY_PARAMS)
{
    run(BRENVIK_ENTRY_ARGS, NULL);
}

void BrenvikMainSeeded(BRENVIK_ENTRY_PARAMS, int* seed)
{
    run(BRENVIK_ENTRY_ARGS, seed);
}
