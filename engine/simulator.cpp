// The background model of a window: its reads placed at random over its
// mappable length N_SIMS times, the regions of each placement counted per
// threshold, and the threshold chosen by false discovery rate.
//
// A placement's outcome depends only on the sequence of distinct event
// positions and the sum of the height changes at each, so a placement is
// reduced to that sequence of groups in buffers reused by every simulation of
// a window, not kept as one record per event.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "brenvik.h"

// ==== Tallies ====

static void resetThresh(Thresh t)
{
    t->flag = 0;
    t->count = 0;
    t->stop = -MAX_GAP - 1; // so a first region opening at 0 or later is always counted
}

Thresh newThresh(void)
{
    Thresh t = (Thresh)safe_malloc(sizeof *t);
    resetThresh(t); // defined even if a caller simulates before initialising
    t->avg = 0.0;
    return t;
}

// A negative threshold count (an inverted range) gives an empty array rather
// than a huge allocation request.
static int tallyCount(void)
{
    return N_THRESHES > 0 ? N_THRESHES : 0;
}

Thresh* newThreshArray(void)
{
    Thresh* ta = (Thresh*)safe_malloc((size_t)tallyCount() * sizeof *ta);
    for (int k = 0; k < tallyCount(); k++) ta[k] = newThresh();
    return ta;
}

void initializeThreshArray(Thresh* ta)
{
    for (int k = 0; k < tallyCount(); k++) resetThresh(ta[k]);
}

void freeThreshArray(Thresh* ta)
{
    for (int k = 0; k < tallyCount(); k++) free(ta[k]);
    free(ta);
}

// ==== One placement ====

namespace {

// A run of events at one position and the sum of their height changes.
struct Group {
    int pos;
    int delta;
};

struct Event {
    int pos;
    int score;
};

// Buffers of one window's simulations, sized by its read count.
struct Scratch {
    int n;             // reads per placement
    int length;        // mappable length: reads start at 0 .. length
    bool keepMergeOrder; // some read ends may sort before their starts
    int* starts;       // read starts, then sorted
    int* spare;        // the radix sort's second buffer
    Event* events;     // both events of every read, in merge order
    Event* merged;     // the merge sort's second buffer
    Group* groups;
    int ngroups;
};

int mappableLength(Window w)
{
    double length = getWMapFract(w) * (double)W_SIZE;
    if (!(length > (double)INT_MIN - 1.0 && length < (double)INT_MAX + 1.0)) // also catches not-a-number
        fatal("simulator: mappable length %g of a window does not fit a position", length);
    return (int)length;
}

Scratch newScratch(Window w)
{
    Scratch s = {};
    s.n = std::max(getWNReads(w), 0);
    s.length = mappableLength(w);
    // Starts lie in 0 .. length (or length + 1 .. 0 when it is negative).
    s.keepMergeOrder = READ_LENGTH < 0 || std::max(s.length, 0) > INT_MAX - READ_LENGTH;
    size_t n = (size_t)s.n;
    s.starts = (int*)safe_malloc(n * sizeof(int));
    if (s.keepMergeOrder) {
        s.events = (Event*)safe_malloc(2 * n * sizeof(Event));
        s.merged = (Event*)safe_malloc(2 * n * sizeof(Event));
    } else {
        s.spare = (int*)safe_malloc(n * sizeof(int));
    }
    s.groups = (Group*)safe_malloc(2 * n * sizeof(Group));
    return s;
}

void freeScratch(Scratch& s)
{
    free(s.starts);
    free(s.spare);
    free(s.events);
    free(s.merged);
    free(s.groups);
}

// Sorts v[0..n) ascending; `spare` holds n more ints.  Short lists take an
// insertion sort, longer ones a least-significant-byte radix sort on the
// offset from the minimum, which needs only as many passes as the span of the
// positions has bytes (two for a 10 kb or 50 kb window).
void sortPositions(int*& v, int*& spare, int n)
{
    if (n < 48) {
        for (int i = 1; i < n; i++) {
            int x = v[i];
            int j = i;
            for (; j > 0 && v[j - 1] > x; j--) v[j] = v[j - 1];
            v[j] = x;
        }
        return;
    }
    int lo = *std::min_element(v, v + n);
    int hi = *std::max_element(v, v + n);
    unsigned span = (unsigned)hi - (unsigned)lo; // order-preserving offsets, no signed overflow
    for (int shift = 0; shift < 32 && (span >> shift) != 0; shift += 8) {
        int bucket[257] = {0};
        for (int i = 0; i < n; i++) bucket[((((unsigned)v[i] - (unsigned)lo) >> shift) & 0xFF) + 1]++;
        for (int b = 1; b < 257; b++) bucket[b] += bucket[b - 1];
        for (int i = 0; i < n; i++) spare[bucket[(((unsigned)v[i] - (unsigned)lo) >> shift) & 0xFF]++] = v[i];
        std::swap(v, spare);
    }
}

// Every read's end lies READ_LENGTH >= 0 past its start without wrapping, so
// the ends are the sorted starts shifted: one merge of the two gives the groups.
void groupSorted(Scratch& s)
{
    sortPositions(s.starts, s.spare, s.n);
    const int* st = s.starts;
    const int n = s.n;
    int i = 0, j = 0, ng = 0;
    while (i < n || j < n) {
        int pos = (j == n || (i < n && st[i] <= st[j] + READ_LENGTH)) ? st[i] : st[j] + READ_LENGTH;
        int delta = 0;
        for (; i < n && st[i] == pos; i++) delta += START;
        for (; j < n && st[j] + READ_LENGTH == pos; j++) delta += STOP;
        s.groups[ng++] = {pos, delta};
    }
    s.ngroups = ng;
}

// Top-down merge sort of the events of reads first .. first + num - 1: the
// first part gets num / 2 reads and a left event goes first only when its
// position is strictly smaller.  With ends before starts the leaves are out
// of order and the result is not sorted; this keeps exactly that order.
void mergeSortEvents(Scratch& s, int first, int num)
{
    if (num == 1) return;
    int half = num / 2;
    mergeSortEvents(s, first, half);
    mergeSortEvents(s, first + half, num - half);
    Event* left = s.events + 2 * first;
    Event* right = s.events + 2 * (first + half);
    Event* end = s.events + 2 * (first + num);
    Event* out = s.merged;
    Event* l = left;
    Event* r = right;
    while (l < right && r < end) *out++ = l->pos < r->pos ? *l++ : *r++;
    out = std::copy(l, right, out);
    out = std::copy(r, end, out);
    std::copy(s.merged, out, left);
}

// Groups are runs of adjacent events at one position, as the walk meets them.
void groupInMergeOrder(Scratch& s)
{
    for (int i = 0; i < s.n; i++) {
        s.events[2 * i] = {s.starts[i], START};
        s.events[2 * i + 1] = {s.starts[i] + READ_LENGTH, STOP};
    }
    if (s.n > 0) mergeSortEvents(s, 0, s.n);
    int ng = 0;
    for (int e = 0; e < 2 * s.n; e++) {
        if (ng > 0 && s.groups[ng - 1].pos == s.events[e].pos)
            s.groups[ng - 1].delta += s.events[e].score;
        else
            s.groups[ng++] = {s.events[e].pos, s.events[e].score};
    }
    s.ngroups = ng;
}

// One draw per read, first read first: the order in which the event-list
// merge sort meets its leaves.
void placeReads(Scratch& s)
{
    for (int i = 0; i < s.n; i++) s.starts[i] = RandomInteger(0, s.length);
    if (s.keepMergeOrder)
        groupInMergeOrder(s);
    else
        groupSorted(s);
}

// The tally rule at one group: below t a region closes at the group's
// position, at or above t one opens and is counted unless it continues the
// previous one within MAX_GAP.
inline void applyHeight(Thresh t, long long threshold, int height, int pos)
{
    if (height < threshold) {
        if (t->flag == 1) {
            t->flag = 0;
            t->stop = pos;
        }
    } else {
        if (t->flag == 0 && pos - t->stop > MAX_GAP) t->count++;
        t->flag = 1;
    }
}

// Runs the height profile group by group.  After the first group every flag
// says whether the height reaches its threshold, so a later group can change
// only the thresholds between the old and the new height: the walk visits
// just those instead of all N_THRESHES.
void walkGroups(const Scratch& s, Thresh* ta)
{
    const long long last = tallyCount() - 1;
    int height = 0;
    for (int g = 0; g < s.ngroups; g++) {
        int before = height;
        height += s.groups[g].delta;
        long long lo = 0, hi = last;
        if (g > 0) {
            lo = std::max(lo, (long long)std::min(before, height) + 1 - MIN_THRESH);
            hi = std::min(hi, (long long)std::max(before, height) - MIN_THRESH);
        }
        for (long long k = lo; k <= hi; k++) applyHeight(ta[k], MIN_THRESH + k, height, s.groups[g].pos);
    }
}

void simulateWith(Scratch& s, Thresh* ta)
{
    placeReads(s);
    walkGroups(s, ta);
    if (N_SIMS == 0) return; // a lone placement with no simulations to average over
    for (int k = 0; k < tallyCount(); k++) ta[k]->avg = (double)ta[k]->count / (double)N_SIMS + ta[k]->avg;
}

} // namespace

void simulate(Window w, Thresh* ta)
{
    Scratch s = newScratch(w);
    simulateWith(s, ta);
    freeScratch(s);
}

void simulator(Window w, Thresh* ta)
{
    if (N_SIMS <= 0) return;
    Scratch s = newScratch(w);
    for (int sim = 0; sim < N_SIMS; sim++) {
        initializeThreshArray(ta);
        simulateWith(s, ta);
    }
    freeScratch(s);
}

// ==== Threshold choice ====

// avg / count in extended precision.  An observed count of 0 gives the
// quotient's IEEE value (+inf, -inf, or not-a-number for 0 / 0) without
// dividing by zero.
static long double fdrOf(double avg, int count)
{
    if (count != 0) return (long double)avg / (long double)count;
    if (avg > 0) return INFINITY;
    if (avg < 0) return -INFINITY;
    return NAN;
}

int findThresh(Window w, Thresh* ta, long double* fdrp)
{
    if (N_THRESHES < 1) { // no threshold to choose from
        *fdrp = 0;
        return -1;
    }
    long double fdr = fdrOf(ta[0]->avg, getWCount(w, MIN_THRESH));
    *fdrp = fdr;
    // A lone threshold has no next mean to fall to: its FDR alone decides.
    bool falls = N_THRESHES == 1 || ta[0]->avg > ta[1]->avg;
    if (fdr <= MIN_FDR && falls) return MIN_THRESH;
    if (N_THRESHES == 1) return -1;

    int k = 1;
    while (ta[k]->avg >= ta[k - 1]->avg) {
        if (++k == N_THRESHES) return -1;
    }
    for (; k < N_THRESHES; k++) {
        int count = getWCount(w, MIN_THRESH + k);
        if (count == 0) {
            *fdrp = 0;
            return MIN_THRESH + k;
        }
        *fdrp = fdrOf(ta[k]->avg, count);
        if (*fdrp <= MIN_FDR) return MIN_THRESH + k;
    }
    return -1;
}
