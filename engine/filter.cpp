// Read-start lists, the control's aligned-read reader, the control scaling
// factor, tag counting, binomial p-values and region scoring.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "brenvik.h"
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

void sortStarts(Starts starts)
{
    int* sorted = mergesortStarts(starts->ps, starts->nps);
    free(starts->ps);
    starts->ps = sorted;
}

namespace {

int* newCopy(const int* values, int num)
{
    int* copy = (int*)safe_malloc((num > 0 ? num : 1) * sizeof(int));
    memcpy(copy, values, num * sizeof(int));
    return copy;
}

// Takes the left value only when it is strictly smaller: of equal values the
// right one comes first.
void mergeInto(int* out, const int* left, const int* right, int lnum, int rnum)
{
    int i = 0, j = 0, k = 0;
    while (i < lnum && j < rnum) { // without a branch on the comparison, which random starts make unpredictable
        int l = left[i], r = right[j];
        bool takeLeft = l < r;
        out[k++] = takeLeft ? l : r;
        i += takeLeft;
        j += !takeLeft;
    }
    memcpy(out + k, left + i, (lnum - i) * sizeof(int));
    memcpy(out + k + lnum - i, right + j, (rnum - j) * sizeof(int));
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
