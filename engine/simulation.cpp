// The background model of a window: its reads placed at random over its
// mappable length N_SIMS times and the regions of each placement counted per
// threshold.
//
// A placement's outcome depends only on the sequence of distinct event
// positions and the sum of the height changes at each, so a placement is
// reduced to that sequence of groups in buffers reused by every simulation of
// a window, not kept as one record per event.
#include "simulation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "radix_sort.h"

namespace simulation {
namespace {

std::string describe(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

} // namespace
} // namespace simulation

namespace simulation {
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

// Buffers of one window's simulations, sized by its read count and the
// number of thresholds.
struct Scratch {
    generator::State* rng;
    int n;           // reads per placement
    int length;      // mappable length: reads start at 0 .. length
    int* starts;     // in draw order
    unsigned* keys;  // every start as its offset from the lowest start
    unsigned* spare; // the radix sort's second buffer
    Event* events;   // every event, in merge order
    Event* merged;   // the merge sort's second buffer
    Group* groups;
    int ngroups;
    bool sorted;   // keys hold the starts in order, as offsets from lo, not yet grouped
    unsigned lo;
    bool quiet_apart; // reads that never overlap reach no threshold
    int height;    // after the last group of a fresh walk
    bool bucketed; // positions sorted through buckets of their top bits
    int shift;     // a position's bucket is position >> shift
    int nbuckets;
    int* bucket;   // nbuckets + 1 counters, all 0 between placements
    int* flag; // the tallies during a walk, in flat arrays
    int* count;
    int* stop;
};

int mappableLength(Window w)
{
    double length = getWMapFract(w) * (double)W_SIZE;
    if (!(length > (double)INT_MIN - 1.0 && length < (double)INT_MAX + 1.0)) // also catches not-a-number
        throw WindowError(describe("simulator: mappable length %g of a window does not fit a position", length));
    return (int)length;
}

template <typename T> T* newBuffer(size_t n)
{
    T* block = (T*)malloc(n * sizeof(T));
    if (block == NULL) throw WindowError("safe_malloc: Out of memory"); // as the process-wide allocator says it
    return block;
}

// Positions 0 .. length fall in buckets of their top bits, about two per
// read so that few reads share one.
int bucketShift(int length, int n)
{
    int bits = 0, wanted = 1;
    while (bits < 31 && (length >> bits) != 0) bits++;
    while (wanted < 30 && (1 << wanted) < 2 * n) wanted++;
    return std::max(0, bits - wanted);
}

// Fills a zeroed Scratch; when it throws, freeScratch releases what it got.
void fillScratch(Scratch& s, Window w, generator::State& rng)
{
    s.rng = &rng;
    s.n = std::max(getWNReads(w), 0);
    s.length = mappableLength(w);
    // Exact draws from 0 and ends that stay within 31 bits.
    s.bucketed = s.length >= 0 && s.length < (1 << 22) && READ_LENGTH >= 0 &&
                 (long long)s.length + READ_LENGTH <= INT_MAX;
    if (s.bucketed) {
        s.shift = bucketShift(s.length, s.n);
        s.nbuckets = (s.length >> s.shift) + 1;
        s.bucket = newBuffer<int>((size_t)s.nbuckets + 1);
        std::fill(s.bucket, s.bucket + s.nbuckets + 1, 0);
    }
    // One read adds START and its end takes it back, so where no two reads
    // overlap the height never passes START.
    s.quiet_apart = START > 0 && (long long)STOP == -(long long)START && START < MIN_THRESH && READ_LENGTH >= 0;
    size_t n = (size_t)s.n, nt = (size_t)tallyCount();
    s.starts = newBuffer<int>(n);
    s.keys = newBuffer<unsigned>(n);
    s.spare = newBuffer<unsigned>(n);
    s.events = newBuffer<Event>(2 * n);
    s.merged = newBuffer<Event>(2 * n);
    s.groups = newBuffer<Group>(2 * n);
    s.flag = newBuffer<int>(nt);
    s.count = newBuffer<int>(nt + 1); // one more: where a step that crosses no threshold writes
    s.stop = newBuffer<int>(nt + 1);
    s.count[nt] = s.stop[nt] = 0;      // never read back, but always defined
}

// One window's buffers, released however the window ends.
struct OwnedScratch : Scratch {
    OwnedScratch(Window w, generator::State& rng) : Scratch{}
    {
        try {
            fillScratch(*this, w, rng);
        } catch (...) {
            release();
            throw;
        }
    }
    ~OwnedScratch() { release(); }
    OwnedScratch(const OwnedScratch&) = delete;
    OwnedScratch& operator=(const OwnedScratch&) = delete;

    void release()
    {
        for (void* p : {(void*)starts, (void*)keys, (void*)spare, (void*)events, (void*)merged, (void*)groups,
                        (void*)flag, (void*)count, (void*)stop, (void*)bucket})
            free(p);
    }
};

// A buffer of one window's simulations, released however it ends.
template <typename T> struct Owned {
    T* p;
    explicit Owned(size_t n) : p(newBuffer<T>(n)) {}
    ~Owned() { free(p); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

// Every read ends READ_LENGTH >= 0 past its start and the whole span of
// positions fits 31 bits, so the ends come in the same order as the starts:
// only the n starts are sorted, as small offsets from the lowest one, and the
// starts and the ends (start + READ_LENGTH) are merged into groups of equal
// positions.  Within a group the order of events does not matter, but the
// merge ends with the last end, so it must reach every start first.  The
// merge is written with selects, not branches: which side comes next is a
// coin toss when reads are dense.
void mergeGroups(Scratch& s, int lo)
{
    const int n = s.n, up = START, down = STOP;
    const unsigned length = (unsigned)READ_LENGTH;
    const unsigned* keys = s.keys;
    Group* groups = s.groups;
    int g = -1, delta = 0, i = 0, j = 0;
    unsigned prev = ~0u; // beyond every offset, as is the exhausted starts' sentinel
    while (j < n) {
        const unsigned start = i < n ? keys[i] : ~0u, end = keys[j] + length;
        const bool take_start = start <= end; // a start first on a tie, so no end comes before its read's start
        const unsigned offset = take_start ? start : end;
        i += take_start;
        j += !take_start;
        const bool fresh = offset != prev;
        g += fresh;
        delta = (fresh ? 0 : delta) + (take_start ? up : down);
        groups[g] = {(int)((unsigned)lo + offset), delta};
        prev = offset;
    }
    s.ngroups = g + 1;
}

void sortByRadix(Scratch& s, int lo, int hi)
{
    for (int i = 0; i < s.n; i++) s.keys[i] = (unsigned)s.starts[i] - (unsigned)lo;
    radix::sortKeys(s.keys, s.spare, (size_t)s.n, (unsigned)hi - (unsigned)lo);
    s.sorted = true;
    s.lo = (unsigned)lo;
}

// Top-down merge sort of the events of reads first .. first + num - 1: the
// first part gets num / 2 reads and a left event goes first only when its
// position is strictly smaller.  When ends can come before starts the leaves
// are out of order and the result is not sorted; this keeps exactly that
// order.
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

// RandomInteger(0, span - 1) in its own arithmetic, the generator called
// here.  Below 2^22 the product of the draw's fraction (31 bits over 2^31)
// and the span is exact in a double, so its whole part is the top bits of the
// integer product; other spans take the double arithmetic as it is written.
template <bool exact> inline int drawStart(generator::State& g, int span)
{
    const int r = generator::next(g);
    if (exact) return (int)(((long long)r * span) >> 31);
    double d = (double)r / 2147483648.0;
    return (int)(d * (double)span);
}

template <bool exact> void drawStarts(Scratch& s, int span, int& lo, int& hi)
{
    generator::State& g = *s.rng;
    for (int i = 0; i < s.n; i++) {
        int p = drawStart<exact>(g, span);
        s.starts[i] = p;
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
}

// The draws counted into their buckets as they come, then placed bucket by
// bucket; an insertion pass orders the few reads that share a bucket.  So few
// reads that the buckets would cost more take the insertion pass alone.
constexpr int FEW_READS = 8;

void placeInBuckets(Scratch& s)
{
    const int n = s.n, span = s.length + 1, shift = s.shift, nb = s.nbuckets;
    int* bucket = s.bucket;
    int* starts = s.starts;
    unsigned* keys = s.keys;
    generator::State& g = *s.rng;
    if (n < FEW_READS) {
        for (int i = 0; i < n; i++) keys[i] = (unsigned)drawStart<true>(g, span);
    } else {
        for (int i = 0; i < n; i++) {
            const int p = drawStart<true>(g, span);
            starts[i] = p;
            bucket[(p >> shift) + 1]++;
        }
        for (int b = 1; b <= nb; b++) bucket[b] += bucket[b - 1]; // now the first slot of each bucket
        for (int i = 0; i < n; i++) keys[bucket[starts[i] >> shift]++] = (unsigned)starts[i];
        std::fill(bucket, bucket + nb + 1, 0);
    }
    for (int i = 1; i < n; i++) {
        const unsigned x = keys[i];
        int j = i;
        for (; j > 0 && keys[j - 1] > x; j--) keys[j] = keys[j - 1];
        keys[j] = x;
    }
    s.sorted = true;
    s.lo = 0;
}

// One draw per read, first read first: the order in which the event-list
// merge sort meets its leaves.  Leaves the starts sorted for groupReads, or
// grouped already where ends can come before starts.
void placeReads(Scratch& s)
{
    s.sorted = false;
    if (s.bucketed) return placeInBuckets(s);
    int lo = INT_MAX, hi = INT_MIN;
    const int span = s.length + 1;
    if (span > 0 && span <= (1 << 22))
        drawStarts<true>(s, span, lo, hi);
    else
        drawStarts<false>(s, span, lo, hi);
    if (READ_LENGTH >= 0 && (long long)hi + READ_LENGTH - lo <= INT_MAX)
        sortByRadix(s, lo, hi);
    else
        groupInMergeOrder(s);
}

void groupReads(Scratch& s)
{
    if (s.sorted) mergeGroups(s, (int)s.lo);
}

// Sorted reads at least READ_LENGTH apart: an end and the next start may
// share a position, whose group then leaves the height as it was.
bool readsApart(const Scratch& s)
{
    const unsigned length = (unsigned)READ_LENGTH;
    for (int i = 1; i < s.n; i++)
        if (s.keys[i] - s.keys[i - 1] < length) return false;
    return true;
}

// From the second group on a threshold is open exactly when the height
// reaches it, so a group changes only the thresholds between the old and the
// new height: on a rise they open, on a fall they close.
struct Steps {
    int* count;
    int* stop;
    int nt, lowest, gap;

    explicit Steps(Scratch& s)
        : count(s.count), stop(s.stop), nt(tallyCount()), lowest(MIN_THRESH), gap(MAX_GAP)
    {
    }

    void step(int before, int height, int pos)
    {
        const bool rise = height > before;
        if (height - before == 1 || height - before == -1) {
            // A step of one crosses at most the threshold at the higher
            // height; one crossing none goes to the spare slot, without a
            // branch: whether a step crosses is a coin toss in dense windows.
            const long long crossed = (long long)std::max(before, height) - lowest;
            const long long k = crossed >= 0 && crossed < nt ? crossed : nt;
            count[k] += rise & (pos - stop[k] > gap);
            stop[k] = rise ? stop[k] : pos;
            return;
        }
        long long lo = std::max(0LL, (long long)std::min(before, height) + 1 - lowest);
        long long hi = std::min((long long)nt - 1, (long long)std::max(before, height) - lowest);
        for (long long k = lo; k <= hi; k++) {
            count[k] += rise & (pos - stop[k] > gap);
            stop[k] = rise ? stop[k] : pos;
        }
    }
};

// Gives the height after the last group and raises `peak` to the highest one
// met.
int walkOn(Scratch& s, int height, int& peak)
{
    Steps steps(s);
    int top = peak; // a local: the tallies' stores cannot alias it
    for (int g = 1; g < s.ngroups; g++) {
        const int before = height;
        height += s.groups[g].delta;
        top = std::max(top, height);
        steps.step(before, height, s.groups[g].pos);
    }
    peak = top;
    return height;
}

void setFlags(Scratch& s, int height)
{
    for (int k = 0; k < tallyCount(); k++) s.flag[k] = height >= (long long)MIN_THRESH + k;
}

// Runs the height profile group by group.  At each group and threshold t:
// below t a region closes at the group's position, at or above t one opens
// and is counted unless it continues the previous one within MAX_GAP.
void walkGroups(Scratch& s)
{
    const int nt = tallyCount(), lowest = MIN_THRESH, gap = MAX_GAP;
    int* flag = s.flag;
    int* count = s.count;
    int* stop = s.stop;
    if (s.ngroups == 0) return;
    // The first group meets the flags as the caller left them.
    int height = s.groups[0].delta, peak = height;
    for (int k = 0; k < nt; k++) {
        int pos = s.groups[0].pos;
        if (height < (long long)lowest + k) {
            if (flag[k] == 1) {
                flag[k] = 0;
                stop[k] = pos;
            }
        } else {
            if (flag[k] == 0 && pos - stop[k] > gap) count[k]++;
            flag[k] = 1;
        }
    }
    setFlags(s, walkOn(s, height, peak));
}

// The walk from reset tallies (no region open or counted, the last close out
// of reach), where the first group only opens the thresholds its height
// reaches.  Gives how many thresholds from the lowest the placement touched:
// those above kept their reset values.  The flags are left to the caller.
int walkFresh(Scratch& s)
{
    s.height = 0;
    if (s.ngroups == 0) return 0;
    const int pos = s.groups[0].pos, gap = MAX_GAP;
    int height = s.groups[0].delta, peak = height;
    const long long first = std::min((long long)tallyCount() - 1, (long long)height - MIN_THRESH);
    for (long long k = 0; k <= first; k++) s.count[k] += pos - s.stop[k] > gap;
    s.height = walkOn(s, height, peak);
    return (int)std::clamp((long long)peak - MIN_THRESH + 1, 0LL, (long long)tallyCount());
}

// walkFresh on sorted starts, taking the groups straight from the merge of
// the starts and the ends instead of through the group buffer.  From reset
// tallies the first group is an ordinary step up from height 0 once the
// lowest threshold is 1 or more.
int walkMerged(Scratch& s)
{
    const int n = s.n, up = START, down = STOP;
    const unsigned length = (unsigned)READ_LENGTH, lo = s.lo;
    const unsigned* keys = s.keys;
    Steps steps(s);
    int height = 0, peak = INT_MIN, delta = 0, i = 0, j = 0;
    unsigned prev = n > 0 ? keys[0] : 0; // the first event is the first start
    while (j < n) {
        const unsigned start = i < n ? keys[i] : ~0u, end = keys[j] + length;
        const bool take_start = start <= end; // as in mergeGroups
        const unsigned offset = take_start ? start : end;
        i += take_start;
        j += !take_start;
        if (offset != prev) { // the group at prev is complete
            steps.step(height, height + delta, (int)(lo + prev));
            height += delta;
            peak = std::max(peak, height);
            delta = 0;
            prev = offset;
        }
        delta += take_start ? up : down;
    }
    s.height = 0;
    if (n == 0) return 0;
    steps.step(height, height + delta, (int)(lo + prev));
    s.height = height + delta;
    peak = std::max(peak, s.height);
    return (int)std::clamp((long long)peak - MIN_THRESH + 1, 0LL, (long long)tallyCount());
}

void simulateWith(Scratch& s, Thresh* ta)
{
    const int nt = tallyCount();
    for (int k = 0; k < nt; k++) {
        s.flag[k] = ta[k]->flag;
        s.count[k] = ta[k]->count;
        s.stop[k] = ta[k]->stop;
    }
    placeReads(s);
    groupReads(s);
    walkGroups(s);
    for (int k = 0; k < nt; k++) {
        ta[k]->flag = s.flag[k];
        ta[k]->count = s.count[k];
        ta[k]->stop = s.stop[k];
    }
    if (N_SIMS == 0) return; // a lone placement with no simulations to average over
    for (int k = 0; k < nt; k++) ta[k]->avg = (double)ta[k]->count / (double)N_SIMS + ta[k]->avg;
}

} // namespace

void simulateOnce(Window w, generator::State& rng, Thresh* ta)
{
    OwnedScratch s(w, rng);
    simulateWith(s, ta);
}

// The window's simulations keep the tallies in the flat buffers throughout and
// hand them back once at the end.  A placement counts at most one region per
// group and threshold, so count / N_SIMS comes from a table of the quotients
// of 0 .. 2n: the same doubles, added in the same order, without a division
// per threshold and simulation.  Only the thresholds a placement touched are
// added to and reset: the others would add 0, which changes no sum once each
// has been through one addition (-0 + 0 is +0), done first.
void simulateWindow(Window w, generator::State& rng, Tally* tallies)
{
    if (N_SIMS <= 0) return;
    OwnedScratch s(w, rng);
    const int nt = tallyCount(), most = 2 * s.n, fresh_stop = -MAX_GAP - 1;
    Owned<double> avg_buffer((size_t)nt), share_buffer((size_t)most + 1);
    double* avg = avg_buffer.p;
    double* share = share_buffer.p;
    for (int k = 0; k < nt; k++) avg[k] = 0.0 + tallies[k].avg;
    for (int c = 0; c <= most; c++) share[c] = (double)c / (double)N_SIMS;
    std::fill(s.count, s.count + nt, 0);
    std::fill(s.stop, s.stop + nt, fresh_stop);
    for (int sim = 0;; sim++) {
        placeReads(s);
        // Most placements of a sparse window are quiet: they touch no tally
        // and end at height 0, so they need no grouping and no walk.
        int touched = 0;
        if (s.sorted && s.quiet_apart && readsApart(s))
            s.height = 0;
        else if (s.sorted && MIN_THRESH >= 1)
            touched = walkMerged(s);
        else {
            groupReads(s);
            touched = walkFresh(s);
        }
        for (int k = 0; k < touched; k++) avg[k] = share[s.count[k]] + avg[k];
        if (sim == N_SIMS - 1) break; // its tallies are the ones handed back
        std::fill(s.count, s.count + touched, 0);
        std::fill(s.stop, s.stop + touched, fresh_stop);
    }
    setFlags(s, s.n == 0 ? INT_MIN : s.height); // no reads, no groups
    for (int k = 0; k < nt; k++) tallies[k] = {s.flag[k], s.count[k], s.stop[k], avg[k]};
}

} // namespace simulation
