/* The engine's one common header: the configuration block, the record types
 * with their pointer types, and every engine operation.  Everything here is
 * extern "C" so the host and the logging library bind to it by name. */
#ifndef BRENVIK_H
#define BRENVIK_H

#include <stddef.h>
#include <stdio.h>

#define BRENVIK_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef char* String;

/* ---- Configuration block: written once per call by the entry point ---- */
BRENVIK_API extern int MIN_CNUM;
BRENVIK_API extern int MAX_CNUM;
BRENVIK_API extern int N_SIMS;
BRENVIK_API extern int READ_LENGTH;
BRENVIK_API extern int MAX_GAP;
BRENVIK_API extern double MIN_FDR;
BRENVIK_API extern int MAX_COUNT;
BRENVIK_API extern int W_SIZE;
BRENVIK_API extern int W_PER_C;
BRENVIK_API extern int BIN_SIZE;
BRENVIK_API extern int BIN_SIZE_M;
BRENVIK_API extern int EXTENDED_REGION_SIZE;
BRENVIK_API extern double PVAL_THRESH;
BRENVIK_API extern int MAX_REG_EXT;
BRENVIK_API extern char* ELAND_PREFIX;
BRENVIK_API extern char* ELAND_SUFFIX;
BRENVIK_API extern char* SGR_PREFIX;
BRENVIK_API extern char* SGR_SUFFIX;
BRENVIK_API extern char* MAP_FILENAME;
BRENVIK_API extern char* INPUT_PREFIX;
BRENVIK_API extern char* INPUT_SUFFIX;
BRENVIK_API extern char* OUTPUT;
BRENVIK_API extern char* FINAL;
BRENVIK_API extern int MIN_THRESH;
BRENVIK_API extern int MAX_THRESH;
BRENVIK_API extern int N_THRESHES;
BRENVIK_API extern int N_CHRS;
BRENVIK_API extern int N_BINS;
BRENVIK_API extern int FILENAME_LENGTH;
BRENVIK_API extern int START;
BRENVIK_API extern int STOP;

/* ---- Record types ---- */

/* One window of a chromosome. */
typedef struct window {
    long double map_fract; /* mappable bases / W_SIZE */
    int n_reads;           /* sample read starts in the window */
    int* counts;           /* per threshold: candidate regions overlapping it */
} *Window;

/* Read starts of one sample on one chromosome. */
typedef struct starts {
    int* ps;
    int nps;
    int size;
    int i; /* cursor of the scaling walk and the tag searches */
} *Starts;

/* A candidate region of the signal track.  (The records behind Peak, Pos and
 * Ps are used only through their pointer types; the tags give them linkage.) */
typedef struct peakRecord {
    int start;
    int stop; /* -1 while it is its threshold's newest, unfinished region */
} *Peak;

/* Signal-scan state and regions of one threshold. */
typedef struct actThresh {
    int flag; /* 1 while inside a stretch at or above the threshold */
    int stop; /* last position of the most recently ended stretch */
    int w;    /* last window the current region has been counted in */
    Peak* ps;
    int nps;
    int size;
    int pp; /* region cursor of the region assembly */
} *ActThresh;

/* Simulation tally of one threshold. */
typedef struct thresh {
    int flag;
    int count;
    int stop;
    double avg;
} *Thresh;

/* A simulated read event and a list of them. */
typedef struct posRecord {
    int pos;
    int score;
} *Pos;

typedef struct psRecord {
    Pos* ps;
    int nps;
} *Ps;

/* One scored region and the run-wide table of them. */
typedef struct datum {
    String cname;
    int start;
    int stop;
    long double enrich;
    int excess;
    long double pval;
    int sample_tags;
    int control_tags;
    long double zscore;
} *Datum;

typedef struct data {
    Datum* ps;
    int nps;
    int size;
} *Data;

/* ---- Errors, checked allocation, random numbers (util, random) ---- */
BRENVIK_API __attribute__((noreturn, format(printf, 1, 2))) void fatal(const char* format, ...);
BRENVIK_API void* safe_malloc(size_t size);
BRENVIK_API void* safe_realloc(void* ptr, size_t size);
BRENVIK_API void Randomize(void);
BRENVIK_API void RandomizeSeed(int seed);
BRENVIK_API int RandomInteger(int low, int high);

/* ---- Chromosome names and line skipping (io) ---- */
BRENVIK_API String getCname(int cnum);
BRENVIK_API String toString(int num);
BRENVIK_API int getCnum(String cname);
BRENVIK_API void getNewline(FILE* in);

/* ---- Windows and mappability (window) ---- */
BRENVIK_API Window newWindow(void);
BRENVIK_API Window** newWA(void);
BRENVIK_API void freeWA(Window** wa);
BRENVIK_API void freeCounts(Window* wa);
BRENVIK_API double getWMapFract(Window w);
BRENVIK_API int getWNReads(Window w);
BRENVIK_API int getWCount(Window w, int const thresh);
BRENVIK_API void getMapFracts(FILE* map, Window** wa);

/* ---- Read-start lists (filter) ---- */
BRENVIK_API Starts newStarts(void);
BRENVIK_API void insertStart(Starts starts, int const pos);
BRENVIK_API void sortStarts(Starts starts);
BRENVIK_API int* mergesortStarts(int* left, int const num);
BRENVIK_API int* mergeStarts(int* left, int* right, int const lnum, int const rnum);
BRENVIK_API void freeStarts(Starts starts);

/* ---- Aligned-read files (window: sample, filter: control) ---- */
BRENVIK_API void getNreadsStarts(FILE* eland, Window* wa, Starts starts);
/* One sample fragment start as getNreadsStarts takes it: counted in its window
 * and listed, or passed over outside the row's windows.  The list is left
 * unsorted. */
BRENVIK_API void insertSampleStart(Window* wa, Starts starts, int const start);
BRENVIK_API void getStarts(FILE* input, Starts starts);

/* ---- Signal track scan (window) ---- */
BRENVIK_API ActThresh newActThresh(void);
BRENVIK_API ActThresh* newActThreshArray(void);
BRENVIK_API void insertPeak(ActThresh at, int const start);
BRENVIK_API void freeActThreshArray(ActThresh* ata);
BRENVIK_API void process(Window* wa, ActThresh* ata, int const height, int const pos);
BRENVIK_API void getActCounts(FILE* sgr, Window* wa, ActThresh* ata);
/* getActCounts one record at a time, for a signal held elsewhere: begin
 * prepares the windows' counts, each record (position, height) goes through
 * step in file order, end closes the last regions. */
typedef struct actScan {
    int pos; /* the last position taken */
    int level;
    int known;
} ActScan;
BRENVIK_API ActScan beginActCounts(Window* wa);
BRENVIK_API void stepActCounts(Window* wa, ActThresh* ata, ActScan* scan, int const pos, int const height);
BRENVIK_API void endActCounts(Window* wa, ActThresh* ata, ActScan const* scan);

/* ---- Monte Carlo window simulation and threshold choice (simulator) ---- */
BRENVIK_API Thresh newThresh(void);
BRENVIK_API Thresh* newThreshArray(void);
BRENVIK_API void initializeThreshArray(Thresh* ta);
BRENVIK_API void freeThreshArray(Thresh* ta);
BRENVIK_API void simulator(Window w, Thresh* ta);
BRENVIK_API void simulate(Window w, Thresh* ta);
BRENVIK_API int findThresh(Window w, Thresh* ta, long double* fdrp);

/* Receives the tallies of window wi after its simulations, exactly as
 * newThreshArray followed by simulator would leave them; the array is released
 * when the call returns. */
typedef void (*TakeTallies)(void* context, int wi, Thresh* ta);

/* Work done beside the simulation of a row: the next chromosome's reading. */
typedef void (*JobBeside)(void* context);

/* Simulates every window of row[0 .. nwindows) that holds sample reads, on
 * `threads` threads (0: one per core the process may run on), from the
 * process-wide generator, and calls take(take_context, wi, ta) for each in
 * increasing window order on the calling thread.  The results, and where the
 * generator is left, are those of simulator called window after window.  A
 * window that cannot be simulated ends the run through fatal when the
 * hand-over reaches it, after every earlier window has been taken.
 *
 * Meanwhile job(job_context), when job is not null, runs on a thread of its
 * own.  The skipped-line notices of the readers it calls are held and written
 * to standard output after the last window has been taken and the job has
 * ended; a fatal error inside the job does not end the run but stops the job,
 * and its message is returned (valid until the next call) for the caller to
 * end the run with when it reaches that point.  NULL when the job ended
 * normally.  The job must touch nothing the windows' hand-over uses. */
BRENVIK_API const char* simulateWindows(Window* row, int nwindows, int threads, TakeTallies take,
                                        void* take_context, JobBeside job, void* job_context);

/* ---- Region assembly (window) ---- */
/* findPeaks' assembly of the regions touching one window, each completed one
 * handed to take(context, start, stop) instead of scored. */
typedef void (*TakeRegion)(void* context, int start, int stop);
BRENVIK_API void assembleRegions(ActThresh at, int* last_startp, int* last_stopp, int w_start, int w_stop,
                                 TakeRegion take, void* context);
BRENVIK_API void findPeaks(FILE* out, ActThresh at, Starts sample_starts, Starts control_starts, Data data,
                           long double* pCache, long double* factCache, int* last_startp, int* last_stopp,
                           int w_start, int w_stop, long double scaling_factor, int max_fact, int max_exp,
                           String cname);

/* ---- Scaling factor, tag counting, p-values, region scoring (filter) ---- */
BRENVIK_API long double getScalingFactor(Starts control_starts, Starts sample_starts, int bin_size);
BRENVIK_API int getStopIndex(Starts starts, int stop, int left_index, int right_index);
BRENVIK_API int getStartIndex(Starts starts, int start, int left_index, int right_index);
BRENVIK_API int getTags(Starts starts, int start, int stop);
BRENVIK_API long double getTagsExtended(Starts starts, int start, int stop);
BRENVIK_API long double* newCache(int num);
BRENVIK_API long double powCache(long double* cache, long double n, int k);
BRENVIK_API long double factCache(long double* cache, int n);
BRENVIK_API long double choose(long double* cache, int n, int k);
BRENVIK_API long double getTermDiv(int n, int k, long double p_to_n, long double p_to_n_div);
BRENVIK_API long double binom(long double* zscore, long double* pCache, long double* factCache, int sample_tags,
                              int adj_control_tags, int max_fact, int max_exp);
BRENVIK_API int getMaxFact(void);
BRENVIK_API int getMaxExp(void);
BRENVIK_API void fprintfTagData(FILE* out, Starts sample_starts, Starts control_starts, Data data,
                                long double* pCache, long double* factCache, int start, int stop,
                                long double scaling_factor, int max_fact, int max_exp, String cname);

/* ---- Result table and q-value report (analyze) ---- */
BRENVIK_API Data newData(void);
BRENVIK_API void insertData(Data data, String cname, int start, int stop, int sample_tags, int control_tags,
                            long double enrich, int excess, long double pval, long double zscore);
BRENVIK_API void sortData(Data data);
BRENVIK_API void fprintfData(FILE* out, Data data);
BRENVIK_API void freeData(Data data);
BRENVIK_API void freeDatum(Datum d);
BRENVIK_API Datum* mergesortData(Datum* left, int num);
BRENVIK_API Datum* mergeData(Datum* left, Datum* right, int lnum, int rnum);
BRENVIK_API Datum* mergesortZscore(Datum* left, int num);
BRENVIK_API Datum* mergeZscore(Datum* left, Datum* right, int lnum, int rnum);

/* ---- Entry points (driver) ----
 * The 29 pointer parameters of an entry, in their fixed order; the macros keep
 * the two entries and their forwarding calls from drifting apart. */
#define BRENVIK_ENTRY_PARAMS \
    int* l_MIN_CNUM, int* l_MAX_CNUM, int* l_N_SIMS, int* l_READ_LENGTH, int* l_MAX_GAP, \
    double* l_MIN_FDR, int* l_MAX_COUNT, int* l_W_SIZE, int* l_W_PER_C, int* l_BIN_SIZE, \
    int* l_BIN_SIZE_M, int* l_EXTENDED_REGION_SIZE, double* l_PVAL_THRESH, int* l_MAX_REG_EXT, \
    char** l_ELAND_PREFIX, char** l_ELAND_SUFFIX, char** l_SGR_PREFIX, char** l_SGR_SUFFIX, \
    char** l_MAP_FILENAME, char** l_INPUT_PREFIX, char** l_INPUT_SUFFIX, char** l_OUTPUT, \
    char** l_FINAL, int* l_MIN_THRESH, int* l_MAX_THRESH, int* l_FILENAME_LENGTH, int* l_START, \
    int* l_STOP, char** l_LOGFILE

#define BRENVIK_ENTRY_ARGS \
    l_MIN_CNUM, l_MAX_CNUM, l_N_SIMS, l_READ_LENGTH, l_MAX_GAP, l_MIN_FDR, l_MAX_COUNT, l_W_SIZE, \
    l_W_PER_C, l_BIN_SIZE, l_BIN_SIZE_M, l_EXTENDED_REGION_SIZE, l_PVAL_THRESH, l_MAX_REG_EXT, \
    l_ELAND_PREFIX, l_ELAND_SUFFIX, l_SGR_PREFIX, l_SGR_SUFFIX, l_MAP_FILENAME, l_INPUT_PREFIX, \
    l_INPUT_SUFFIX, l_OUTPUT, l_FINAL, l_MIN_THRESH, l_MAX_THRESH, l_FILENAME_LENGTH, l_START, \
    l_STOP, l_LOGFILE

BRENVIK_API void BrenvikMain(BRENVIK_ENTRY_PARAMS);

/* As BrenvikMain, but the random generator is seeded with *seed, not the clock. */
BRENVIK_API void BrenvikMainSeeded(BRENVIK_ENTRY_PARAMS, int* seed);

#ifdef __cplusplus
}
#endif

#endif
