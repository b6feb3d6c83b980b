// Windows and the mappability file, the sample's aligned-read reader, the
// signal track scan, and region assembly at a window's chosen threshold.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "beside.h"
#include "brenvik.h"
#include "scan.h"

// ==== Windows, mappability, sample reads and the signal scan ====

Window newWindow(void)
{
    Window w = (Window)safe_malloc(sizeof *w);
    w->map_fract = 0;
    w->n_reads = 0;
    w->counts = NULL;
    return w;
}

Window** newWA(void)
{
    Window** wa = (Window**)safe_malloc(N_CHRS * sizeof *wa);
    for (int row = 0; row < N_CHRS; row++) {
        wa[row] = (Window*)safe_malloc(W_PER_C * sizeof **wa);
        for (int wi = 0; wi < W_PER_C; wi++) wa[row][wi] = newWindow();
    }
    return wa;
}

void freeWA(Window** wa)
{
    for (int row = 0; row < N_CHRS; row++) {
        for (int wi = 0; wi < W_PER_C; wi++) free(wa[row][wi]);
        free(wa[row]);
    }
    free(wa);
}

void freeCounts(Window* wa)
{
    for (int wi = 0; wi < W_PER_C; wi++) {
        free(wa[wi]->counts);
        wa[wi]->counts = NULL; // a released row reads as unscanned, never as stale counts
    }
}

double getWMapFract(Window w) { return (double)w->map_fract; }

int getWNReads(Window w) { return w->n_reads; }

int getWCount(Window w, int const thresh)
{
    long long ti = (long long)thresh - MIN_THRESH;
    if (w->counts == NULL || ti < 0 || ti >= N_THRESHES)
        fatal("getWCount: window has no count for threshold %d.", thresh);
    return w->counts[ti];
}

void getMapFracts(FILE* map, Window** wa)
{
    LineScanner scanner(map);
    char cname[6];
    int window, count;
    while (!scanner.atEnd()) {
        if (scanner.scanMapRecord(cname, &window, &count) < 3) {
            scanner.skipLine();
            beside::notice("Error reading mappability file. Line skipped.");
            continue;
        }
        int cnum = getCnum(cname);
        if (cnum != -1 && window >= 0 && window < W_PER_C)
            wa[cnum - MIN_CNUM][window]->map_fract = (long double)count / (long double)W_SIZE;
        scanner.skipLine();
    }
}

void insertSampleStart(Window* wa, Starts starts, int const start)
{
    int wi = start / W_SIZE;
    if (wi < 0 || wi >= W_PER_C) return; // outside the chromosome's windows
    wa[wi]->n_reads++;
    insertStart(starts, start);
}

void getNreadsStarts(FILE* eland, Window* wa, Starts starts)
{
    forEachReadStart(eland, "Error reading Eland file. Line skipped.",
                     [&](int start) { insertSampleStart(wa, starts, start); });
    sortStarts(starts);
}

ActThresh newActThresh(void)
{
    ActThresh at = (ActThresh)safe_malloc(sizeof *at);
    at->flag = 0;
    at->stop = ~MAX_GAP; // -(MAX_GAP + 1): a first stretch at 0 or later starts a region
    at->w = 0;
    at->size = 10;
    at->ps = (Peak*)safe_malloc(at->size * sizeof *at->ps);
    at->nps = 0;
    at->pp = 0;
    return at;
}

ActThresh* newActThreshArray(void)
{
    ActThresh* ata = (ActThresh*)safe_malloc(N_THRESHES * sizeof *ata);
    for (int ti = 0; ti < N_THRESHES; ti++) ata[ti] = newActThresh();
    return ata;
}

void insertPeak(ActThresh at, int const start)
{
    Peak p = (Peak)safe_malloc(sizeof *p);
    p->start = start;
    p->stop = -1;
    at->ps[at->nps++] = p;
    if (at->nps == at->size) {
        if (at->size > INT_MAX / 2) fatal("insertPeak: too many candidate regions for one threshold.");
        at->size *= 2;
        at->ps = (Peak*)safe_realloc(at->ps, at->size * sizeof *at->ps);
    }
}

void freeActThreshArray(ActThresh* ata)
{
    for (int ti = 0; ti < N_THRESHES; ti++) {
        ActThresh at = ata[ti];
        for (int k = 0; k < at->nps; k++) free(at->ps[k]);
        free(at->ps);
        free(at);
    }
    free(ata);
}

namespace {

// Counts the tracker's current region in every window after `w` through
// `bound` (at most the last window) and leaves `w` there.  A `w` left before
// window 0 by an out-of-range record starts the count at window 0: windows
// outside the row are never touched.
void countThrough(Window* wa, ActThresh at, int ti, int bound)
{
    if (at->w >= bound) return;
    for (int wi = at->w < 0 ? 0 : at->w + 1; wi <= bound; wi++) wa[wi]->counts[ti]++;
    at->w = bound;
}

// One record at one threshold.  False when the record's window lies outside
// the row, which leaves the higher thresholds untouched for this record.
bool stepTracker(Window* wa, ActThresh at, int ti, int height, int pos)
{
    bool above = height >= MIN_THRESH + ti;
    if (at->flag == 0) {
        if (!above) return true;
        at->flag = 1;
        if (pos - at->stop <= MAX_GAP) return true; // joins the current region
        at->w = pos / W_SIZE;
        if (at->w < 0 || at->w >= W_PER_C) {
            at->flag = 0;
            return false;
        }
        wa[at->w]->counts[ti]++;
        if (at->nps > 0) at->ps[at->nps - 1]->stop = at->stop;
        insertPeak(at, pos);
        return true;
    }
    if (above) return true;
    at->flag = 0;
    at->stop = pos - 1;
    int stopw = at->stop / W_SIZE;
    if (stopw < 0 || stopw >= W_PER_C) return false;
    countThrough(wa, at, ti, stopw);
    return true;
}

// End of the file: each threshold's newest region gets its stop and, when it
// was still open, is counted on through the last position's window.
void finishRegions(Window* wa, ActThresh* ata, int last_pos)
{
    for (int ti = 0; ti < N_THRESHES; ti++) {
        ActThresh at = ata[ti];
        if (at->nps == 0) continue;
        Peak p = at->ps[at->nps - 1];
        if (at->stop > p->start) {
            p->stop = at->stop;
        } else {
            p->stop = last_pos;
            int last_w = last_pos / W_SIZE;
            countThrough(wa, at, ti, last_w < W_PER_C - 1 ? last_w : W_PER_C - 1);
        }
    }
}

// One record at the thresholds from..to-1, upward; false when it stopped short.
bool stepTrackers(Window* wa, ActThresh* ata, int from, int to, int height, int pos)
{
    for (int ti = from; ti < to; ti++)
        if (!stepTracker(wa, ata[ti], ti, height, pos)) return false;
    return true;
}

// How many thresholds, from the lowest, a height reaches.
int levelOf(int height)
{
    long long level = (long long)height - MIN_THRESH + 1;
    return level < 0 ? 0 : level > N_THRESHES ? N_THRESHES : (int)level;
}

} // namespace

void process(Window* wa, ActThresh* ata, int const height, int const pos)
{
    stepTrackers(wa, ata, 0, N_THRESHES, height, pos);
}

ActScan beginActCounts(Window* wa)
{
    for (int wi = 0; wi < W_PER_C; wi++) {
        wa[wi]->counts = (int*)safe_malloc(N_THRESHES * sizeof(int));
        memset(wa[wi]->counts, 0, N_THRESHES * sizeof(int));
    }
    ActScan scan;
    scan.pos = 0;
    scan.level = 0;
    scan.known = 1;
    return scan;
}

// After a record that went through every threshold, exactly the first
// `level` trackers are inside a stretch; the next record then changes only
// the trackers between its level and that one (every other threshold stays
// inside, or outside, without an action), so only those are visited, upward,
// as process would.  A record that stopped short leaves the states unknown
// until a record goes through all of them again.
void stepActCounts(Window* wa, ActThresh* ata, ActScan* scan, int const pos, int const height)
{
    scan->pos = pos;
    int next = levelOf(height);
    int level = scan->level;
    if (!scan->known)
        scan->known = stepTrackers(wa, ata, 0, N_THRESHES, height, pos);
    else if (next != level)
        scan->known = stepTrackers(wa, ata, next < level ? next : level, next < level ? level : next, height, pos);
    scan->level = next;
}

void endActCounts(Window* wa, ActThresh* ata, ActScan const* scan)
{
    finishRegions(wa, ata, scan->pos);
}

void getActCounts(FILE* sgr, Window* wa, ActThresh* ata)
{
    ActScan scan = beginActCounts(wa);
    LineScanner scanner(sgr);
    int pos = 0; // the last position read, also from a line then rejected for its height
    int height;
    while (!scanner.atEnd()) {
        if (scanner.scanSignalRecord(&pos, &height) == 2) {
            stepActCounts(wa, ata, &scan, pos, height);
            scanner.skipLine();
        } else {
            scan.pos = pos;
            scanner.skipLine();
            beside::notice("Error reading SGR file. Line skipped.");
        }
    }
    endActCounts(wa, ata, &scan);
}

// ==== Region assembly ====

// The regions of the window's threshold that touch the window, cut to it.  The
// first may join the pending region; every region completed is scored, and the
// last stays pending since it may go on in the next window.
void assembleRegions(ActThresh at, int* last_startp, int* last_stopp, int w_start, int w_stop, TakeRegion take,
                     void* context)
{
    auto flush = [&]() { take(context, *last_startp, *last_stopp); };
    while (at->pp < at->nps && at->ps[at->pp]->stop < w_start) at->pp++;
    if (at->pp < at->nps && at->ps[at->pp]->start <= w_stop) {
        Peak first = at->ps[at->pp];
        int s = first->start > w_start ? first->start : w_start;
        if (s - *last_stopp > MAX_GAP) {
            if (*last_stopp >= 0) flush(); // a negative stop means nothing is pending
            *last_startp = s;
        }
        *last_stopp = first->stop < w_stop ? first->stop : w_stop;
        at->pp++;
        while (at->pp < at->nps && at->ps[at->pp]->start <= w_stop) {
            Peak next = at->ps[at->pp];
            flush();
            *last_startp = next->start;
            *last_stopp = next->stop < w_stop ? next->stop : w_stop;
            at->pp++;
        }
    }
    // The last region taken is seen again by the next window on this tracker,
    // which cuts it at its own start.
    if (at->pp > 0) at->pp--;
}

namespace {

// What findPeaks scores a completed region with.
struct RegionScoring {
    FILE* out;
    Starts sample_starts, control_starts;
    Data data;
    long double *pCache, *factCache;
    long double scaling_factor;
    int max_fact, max_exp;
    String cname;
};

void scoreRegion(void* scoring, int start, int stop)
{
    RegionScoring& r = *(RegionScoring*)scoring;
    fprintfTagData(r.out, r.sample_starts, r.control_starts, r.data, r.pCache, r.factCache, start, stop,
                   r.scaling_factor, r.max_fact, r.max_exp, r.cname);
}

} // namespace

void findPeaks(FILE* out, ActThresh at, Starts sample_starts, Starts control_starts, Data data,
               long double* pCache, long double* factCache, int* last_startp, int* last_stopp, int w_start,
               int w_stop, long double scaling_factor, int max_fact, int max_exp, String cname)
{
    RegionScoring scoring = {out, sample_starts, control_starts, data, pCache, factCache,
                             scaling_factor, max_fact, max_exp, cname};
    assembleRegions(at, last_startp, last_stopp, w_start, w_stop, scoreRegion, &scoring);
}
