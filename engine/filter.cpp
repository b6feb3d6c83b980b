// Read-start lists, the control's aligned-read reader, the control scaling
// factor, tag counting, binomial p-values and region scoring.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "brenvik.h"
#include "radix_sort.h"
#include "scan.h"

// ==== Read-start lists and the control reader ====

Starts newStarts(void)
{
    Starts starts = (Starts)safe_malloc(sizeof *starts);
    starts->size = 10;
    starts->ps = (int*)safe_malloc(starts->size * sizeof(int));
    starts->nps = 0;
    starts->i = 0;
    return starts;
}

void insertStart(Starts starts, int const pos)
{
    starts->ps[starts->nps++] = pos;
    if (starts->nps == starts->size) { // grow on the insertion that fills the array
        if (starts->size > INT_MAX / 2) fatal("insertStart: too many read starts for one chromosome.");
        starts->size *= 2;
        starts->ps = (int*)safe_realloc(starts->ps, starts->size * sizeof(int));
    }
}

// In place, so the list keeps its capacity and can take more starts.  On a
// list of integers every sort gives the same list as the merge sort: equal
// values cannot be told apart.
void sortStarts(Starts starts)
{
    const int n = starts->nps;
    if (n < 2) return;
    int* spare = (int*)safe_malloc((size_t)n * sizeof(int));
    radix::sortInts(starts->ps, spare, (size_t)n);
    free(spare);
}

namespace {

int* newCopy(const int* values, int num)
{
    int* copy = (int*)safe_malloc((num > 0 ? num : 1) * sizeof(int));
    memcpy(copy, values, num * sizeof(int));
    return copy;
}

// Takes the left value only when it is strictly smaller: of equal values the
// right one comes first.  The output fills from both ends at once, the
// smallest values to the front and the largest to the back, so that two
// independent chains of loads and comparisons run side by side; neither
// branches on a comparison, which random starts make unpredictable.
void mergeInto(int* out, const int* left, const int* right, int lnum, int rnum)
{
    if (lnum == 0 || rnum == 0) { // one side only: nothing to compare, and no back pointer before an array
        memcpy(out, left, lnum * sizeof(int));
        memcpy(out + lnum, right, rnum * sizeof(int));
        return;
    }
    const int* l = left;
    const int* r = right;
    const int* lback = left + lnum - 1;
    const int* rback = right + rnum - 1;
    int* back = out + lnum + rnum - 1;
    while (l < lback && r < rback) { // two or more left on both sides: a front and a back step are safe
        int a = *l, b = *r;
        bool takeLeft = a < b;
        *out++ = takeLeft ? a : b;
        l += takeLeft;
        r += !takeLeft;
        int c = *lback, d = *rback;
        bool takeLeftBack = c >= d; // the mirror of the front's rule: an equal right value stays in front
        *back-- = takeLeftBack ? c : d;
        lback -= takeLeftBack;
        rback -= !takeLeftBack;
    }
    while (l <= lback && r <= rback) {
        int a = *l, b = *r;
        bool takeLeft = a < b;
        *out++ = takeLeft ? a : b;
        l += takeLeft;
        r += !takeLeft;
    }
    memcpy(out, l, (lback + 1 - l) * sizeof(int));
    memcpy(out + (lback + 1 - l), r, (rback + 1 - r) * sizeof(int));
}

// The same top-down sort (first part floor(num / 2), same merge) on two
// arrays that start out equal, merging back and forth between them instead of
// making a new array at every level; the sorted values end in `values`.
void sortBetween(int* values, int* other, int num)
{
    if (num <= 16) { // a short run: insertion gives the same values without the calls
        for (int k = 1; k < num; k++) {
            int v = values[k], m = k;
            for (; m > 0 && values[m - 1] > v; m--) values[m] = values[m - 1];
            values[m] = v;
        }
        return;
    }
    int half = num >> 1;
    sortBetween(other, values, half);
    sortBetween(other + half, values + half, num - half);
    if (other[half - 1] <= other[half]) // in order already: the merge would give the same values
        memcpy(values, other, num * sizeof(int));
    else
        mergeInto(values, other, other + half, half, num - half);
}

int* sortedCopy(const int* values, int num)
{
    int* sorted = newCopy(values, num);
    int* other = newCopy(values, num);
    sortBetween(sorted, other, num);
    free(other);
    return sorted;
}

} // namespace

int* mergesortStarts(int* left, int const num)
{
    if (num < 2) return newCopy(left, num);
    int half = num >> 1;
    return mergeStarts(sortedCopy(left, half), sortedCopy(left + half, num - half), half, num - half);
}

int* mergeStarts(int* left, int* right, int const lnum, int const rnum)
{
    int* merged = (int*)safe_malloc((lnum + rnum > 0 ? lnum + rnum : 1) * sizeof(int));
    mergeInto(merged, left, right, lnum, rnum);
    free(left);
    free(right);
    return merged;
}

void freeStarts(Starts starts)
{
    free(starts->ps);
    free(starts);
}

void getStarts(FILE* input, Starts starts)
{
    forEachReadStart(input, "Error reading Input file. Line skipped.", [&](int start) { insertStart(starts, start); });
    sortStarts(starts);
}

// ==== Scaling factor, tag counting, p-values and region scoring ====
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Distinct start positions of a list up to bin_stop, taken from its cursor on.
// A list used up on a counted start sets *done, which ends the walk after the
// current bin.
int countDistinct(Starts starts, int bin_stop, int* last_pos, bool* done)
{
    int count = 0;
    while (starts->i < starts->nps && starts->ps[starts->i] <= bin_stop) {
        int pos = starts->ps[starts->i++];
        if (pos == *last_pos) continue;
        count++;
        *last_pos = pos;
        if (starts->i == starts->nps) {
            *done = true;
            break;
        }
    }
    return count;
}

} // namespace

long double getScalingFactor(Starts control_starts, Starts sample_starts, int bin_size)
{
    long double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    int c_last_pos = -1, s_last_pos = -1;
    bool done = false;
    int bin_start = 0;
    for (int b = 0; b < N_BINS && !done; b++, bin_start += bin_size) {
        int bin_stop = bin_start + bin_size - 1;
        int c_bin = countDistinct(control_starts, bin_stop, &c_last_pos, &done);
        if (c_bin == 0) continue; // the sample list is not touched for this bin
        while (sample_starts->i < sample_starts->nps && sample_starts->ps[sample_starts->i] < bin_start)
            sample_starts->i++; // starts of bins that had no control
        int s_bin = countDistinct(sample_starts, bin_stop, &s_last_pos, &done);
        if (s_bin == 0) continue;
        n += 1;
        sx += c_bin;
        sy += s_bin;
        sxx += (long double)((long long)c_bin * c_bin); // 64-bit: wide bins with dense reads pass 2^31
        sxy += (long double)((long long)c_bin * s_bin);
    }
    sample_starts->i = 0;
    control_starts->i = 0;
    long double spread = n * sxx - sx * sx;
    if (spread == 0) return std::numeric_limits<long double>::quiet_NaN(); // no spread, no slope
    return (n * sxy - sx * sy) / spread;
}

int getStopIndex(Starts starts, int stop, int left_index, int right_index)
{
    if (right_index < left_index) return left_index - 1;
    while (right_index - left_index > 0) {
        int mid = left_index + (right_index - left_index + 1) / 2;
        if (starts->ps[mid] <= stop)
            left_index = mid + 1;
        else
            right_index = mid - 1;
    }
    return starts->ps[right_index] > stop ? right_index - 1 : right_index;
}

int getStartIndex(Starts starts, int start, int left_index, int right_index)
{
    if (right_index < left_index) return right_index + 1;
    while (right_index - left_index > 0) {
        int mid = left_index + (right_index - left_index + 1) / 2;
        if (starts->ps[mid] >= start)
            right_index = mid - 1;
        else
            left_index = mid + 1;
    }
    return starts->ps[right_index] < start ? right_index + 1 : right_index;
}

namespace {

// Reads starting at one position count at most MAX_COUNT times.
struct CapWalk {
    int count;
    int last_pos;

    bool counts(int pos)
    {
        bool counted = true;
        if (pos != last_pos)
            count = 1;
        else if (count == MAX_COUNT)
            counted = false;
        else
            count++;
        last_pos = pos;
        return counted;
    }
};

} // namespace

int getTags(Starts starts, int start, int stop)
{
    int stop_i = getStopIndex(starts, stop, starts->i, starts->nps - 1);
    int start_i = getStartIndex(starts, start - READ_LENGTH, starts->i, stop_i);
    CapWalk cap = {0, -1};
    int tags = 0;
    for (int j = start_i; j <= stop_i; j++) tags += cap.counts(starts->ps[j]);
    starts->i = stop_i == -1 ? 0 : stop_i;
    return tags;
}

long double getTagsExtended(Starts starts, int start, int stop)
{
    int ext_stop_i = getStopIndex(starts, stop + EXTENDED_REGION_SIZE, starts->i, starts->nps - 1);
    int ext_start_i = getStartIndex(starts, start - READ_LENGTH - EXTENDED_REGION_SIZE, 0, ext_stop_i);
    int stop_i = getStopIndex(starts, stop, ext_start_i, ext_stop_i);
    int start_i = getStartIndex(starts, start - READ_LENGTH, ext_start_i, stop_i);
    CapWalk cap = {0, 0}; // one cap state over the widened range
    long double tags = 0, ext_tags = 0;
    for (int j = ext_start_i; j <= ext_stop_i; j++) {
        if (!cap.counts(starts->ps[j])) continue;
        ext_tags += 1;
        if (j >= start_i && j <= stop_i) tags += 1;
    }
    starts->i = stop_i == -1 ? 0 : stop_i;
    int L = stop - start + 1;
    int E = L + 2 * EXTENDED_REGION_SIZE;
    if (E == 0) return tags; // no widened length to scale by
    long double scaled = ext_tags * ((long double)L / E);
    return scaled > tags ? scaled : tags;
}

long double* newCache(int num)
{
    if (num < 0) fatal("newCache: negative size %d", num);
    long double* cache = (long double*)safe_malloc(((size_t)num + 1) * sizeof(long double));
    cache[0] = 1;
    for (int i = 1; i <= num; i++) cache[i] = -1;
    return cache;
}

namespace {

// Known entries form a prefix; entry k is filled, with every unknown one below
// it, by entry m = next(m, entry m - 1).  Not a number counts as known.
template <typename Next> long double cached(long double* cache, int k, Next next)
{
    if (k == 0) return cache[0];
    if (!(cache[k] < 0)) return cache[k];
    int j = k - 1;
    while (j >= 1 && cache[j] < 0) j--;
    for (int m = j + 1; m <= k; m++) cache[m] = next(m, cache[m - 1]);
    return cache[k];
}

} // namespace

long double powCache(long double* cache, long double n, int k)
{
    return cached(cache, k, [n](int, long double below) { return below * n; });
}

long double factCache(long double* cache, int n)
{
    return cached(cache, n, [](int m, long double below) { return (long double)m * below; });
}

long double choose(long double* cache, int n, int k)
{
    long double n_fact = factCache(cache, n);
    long double k_fact = factCache(cache, k);
    long double rest_fact = factCache(cache, n - k);
    return n_fact / (k_fact * rest_fact);
}

long double getTermDiv(int n, int k, long double p_to_n, long double p_to_n_div)
{
    int k_big = k > n - k ? k : n - k;
    int step_size = k_big / 49;
    long double result = p_to_n;
    int i = 0;
    if (step_size > 0) {
        for (int pass = 0; pass < 49; pass++) {
            for (int j = 0; j < step_size; j++) result *= (long double)(n - (i + j)) / (k_big - (i + j));
            i += step_size;
            result *= p_to_n_div;
        }
    }
    for (i = 49 * step_size; i < k_big; i++) result *= (long double)(n - i) / (k_big - i);
    return result;
}

namespace {

const long double P = 0.5L;

// Sum of C(n, a) / 2^n for a = 0 .. m, with 0 <= m < n, by the ratio of
// neighbouring terms C(n, a + 1) / C(n, a) = (n - a) / (a + 1).  The values
// carry a binary exponent of their own, so that neither 2^-n nor the
// coefficients leave the range; one pass of m steps.
long double lowerTail(long long n, long long m)
{
    const int RESCALE = 8000;
    long double term = 1, sum = 1; // both times 2^scale
    long long scale = -n;
    for (long long a = 0; a < m; a++) {
        term *= (long double)(n - a) / (a + 1);
        sum += term;
        if (sum > 0x1p8000L) {
            term = ldexpl(term, -RESCALE);
            sum = ldexpl(sum, -RESCALE);
            scale += RESCALE;
        }
    }
    return ldexpl(sum, scale < INT_MIN ? INT_MIN : (int)scale);
}

// The whole tail for any n: the shorter of the two sums, the other by the
// complement, so a region costs min(m, n - m) steps.
long double binomialTail(long long n, long long m)
{
    if (m >= n) return 1;
    if (m > n - m - 1) return 1 - lowerTail(n, n - m - 1);
    return lowerTail(n, m);
}

} // namespace

long double binom(long double* zscore, long double* pCache, long double* factCache, int sample_tags,
                  int adj_control_tags, int max_fact, int max_exp)
{
    long long n = (long long)sample_tags + adj_control_tags; // 64-bit: a clamped control count fills 32 bits
    long long top = adj_control_tags < n ? adj_control_tags : n; // beyond n every C(n, a) is 0
    long double pval = 0;
    if (top >= 0) {
        long long increment = n / 50;
        if (n <= max_fact && n <= max_exp) {
            long double p_to_n = powCache(pCache, P, (int)n);
            for (int a = 0; a <= top; a++) pval += choose(factCache, (int)n, a) * p_to_n;
        } else if (n <= max_fact && n - 49 * increment <= max_exp) {
            long double p_to_n_div = powCache(pCache, P, (int)increment);
            long double p_to_n = powCache(pCache, P, (int)(n - 49 * increment));
            for (int a = 0; a <= top; a++) {
                long double value = choose(factCache, (int)n, a) * p_to_n;
                for (int piece = 0; piece < 49; piece++) value *= p_to_n_div;
                pval += value;
            }
        } else {
            // Past the factorials the term-by-term product costs n steps per
            // term and, from about 75,000 tags, drops through the subnormal
            // range; one ratio pass gives the sum without reading any cache.
            pval = binomialTail(n, top);
        }
    }
    if (std::isnan(pval) || pval == 0 || std::isinf(pval)) {
        if (adj_control_tags >= sample_tags) {
            pval = 1;
        } else {
            *zscore = (adj_control_tags - n * P) / sqrt((double)(n * P * (1 - P)));
            pval = 0;
        }
    }
    return pval;
}

int getMaxFact(void)
{
    const int LIMIT = 50000;
    long double* cache = newCache(LIMIT);
    for (int i = 0; i < LIMIT; i++) {
        if (std::isinf(factCache(cache, i))) {
            free(cache);
            return i - 1;
        }
    }
    free(cache);
    return LIMIT;
}

int getMaxExp(void)
{
    const int LIMIT = 50000;
    long double* cache = newCache(LIMIT);
    for (int i = 0; i < LIMIT; i++) {
        long double v = powCache(cache, P, i);
        if (v == 0 || std::isnan(v)) {
            free(cache);
            return i - 1;
        }
    }
    free(cache);
    return LIMIT;
}

namespace {

// The scaled control count rounded up, through double precision as the
// scores always were.  A count past the 32-bit range is clamped with a notice
// (the region then scores as plainly not enriched); one that is not a number
// has no meaning at all.
int adjustedControlTags(long double scaled, String cname, int start, int stop)
{
    double ceiling = ceil((double)scaled);
    if (std::isnan(ceiling))
        fatal("Error: Scaled control tags not a number in region %s:%d-%d. Program exiting.", cname, start, stop);
    if (ceiling > INT_MAX || ceiling < INT_MIN) {
        int clamped = ceiling > 0 ? INT_MAX : INT_MIN;
        printf("Error: Adjusted control tags out of range in region %s:%d-%d.  Clamped to %d.\n", cname, start,
               stop, clamped);
        return clamped;
    }
    int adj = (int)ceiling;
    return adj == 0 ? 1 : adj;
}

} // namespace

void fprintfTagData(FILE* out, Starts sample_starts, Starts control_starts, Data data, long double* pCache,
                    long double* factCache, int start, int stop, long double scaling_factor, int max_fact,
                    int max_exp, String cname)
{
    int sample_tags = getTags(sample_starts, start, stop);
    long double control_tags = stop - start > MAX_REG_EXT ? (long double)getTags(control_starts, start, stop)
                                                          : getTagsExtended(control_starts, start, stop);
    long double scaled = scaling_factor * control_tags;
    int adj_control_tags = adjustedControlTags(scaled, cname, start, stop);
    long double enrich = sample_tags / (control_tags == 0 ? scaling_factor : scaled);
    int excess = sample_tags - adj_control_tags;
    long double zscore = 0;
    long double pval = binom(&zscore, pCache, factCache, sample_tags, adj_control_tags, max_fact, max_exp);
    fprintf(out, "%s\t%d\t%d\t%d\t%d\t%.15Lg\t%d\t%.15Lg\n", cname, start, stop, sample_tags, adj_control_tags,
            enrich, excess, pval);
    insertData(data, cname, start, stop, sample_tags, adj_control_tags, enrich, excess, pval, zscore);
}
