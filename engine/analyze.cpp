// The run-wide table of scored regions and the final report: regions sorted
// by p-value, each with its q-value p * N / rank, the regions whose p-value
// underflowed to 0 first, ordered by z-score.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "brenvik.h"

namespace {

const int INITIAL_SIZE = 10;

// Top-down merge sort on one key of the entries, building new arrays.  The
// left entry is taken only when its key is strictly smaller, so equal keys
// (and keys that cannot be ordered) come out right side first.
template <long double datum::*key> Datum* mergeByKey(Datum* left, Datum* right, int lnum, int rnum)
{
    Datum* merged = (Datum*)safe_malloc(((size_t)lnum + rnum) * sizeof(Datum));
    int i = 0, j = 0, k = 0;
    while (i < lnum && j < rnum) merged[k++] = left[i]->*key < right[j]->*key ? left[i++] : right[j++];
    while (i < lnum) merged[k++] = left[i++];
    while (j < rnum) merged[k++] = right[j++];
    free(left);
    free(right);
    return merged;
}

template <long double datum::*key> Datum* mergesortByKey(Datum* left, int num)
{
    if (num < 2) {
        Datum* single = (Datum*)safe_malloc(sizeof(Datum));
        single[0] = num == 1 ? left[0] : NULL; // an empty input has no first entry to read
        return single;
    }
    int half = num / 2;
    Datum* sorted_left = mergesortByKey<key>(left, half);
    Datum* sorted_right = mergesortByKey<key>(left + half, num - half);
    return mergeByKey<key>(sorted_left, sorted_right, half, num - half);
}

void fprintfDatum(FILE* out, Datum d, long double qvalue)
{
    fprintf(out, "%s\t%d\t%d\t%d\t%d\t%Lg\t%d\t%Lg\t%Lg\n", d->cname, d->start, d->stop, d->sample_tags,
            d->control_tags, d->enrich, d->excess, d->pval, qvalue);
}

} // namespace

Data newData(void)
{
    Data data = (Data)safe_malloc(sizeof(struct data));
    data->ps = (Datum*)safe_malloc(INITIAL_SIZE * sizeof(Datum));
    data->nps = 0;
    data->size = INITIAL_SIZE;
    return data;
}

void insertData(Data data, String cname, int start, int stop, int sample_tags, int control_tags,
                long double enrich, int excess, long double pval, long double zscore)
{
    Datum d = (Datum)safe_malloc(sizeof(struct datum));
    d->cname = (String)safe_malloc(strlen(cname) + 1);
    strcpy(d->cname, cname);
    d->start = start;
    d->stop = stop;
    d->enrich = enrich;
    d->excess = excess;
    d->pval = pval;
    d->sample_tags = sample_tags;
    d->control_tags = control_tags;
    d->zscore = zscore;
    data->ps[data->nps++] = d;
    if (data->nps == data->size) {
        if (data->size > INT_MAX / 2) fatal("insertData: result table full at %d entries", data->nps);
        data->size *= 2;
        data->ps = (Datum*)safe_realloc(data->ps, (size_t)data->size * sizeof(Datum));
    }
}

Datum* mergesortData(Datum* left, int num) { return mergesortByKey<&datum::pval>(left, num); }

Datum* mergeData(Datum* left, Datum* right, int lnum, int rnum)
{
    return mergeByKey<&datum::pval>(left, right, lnum, rnum);
}

Datum* mergesortZscore(Datum* left, int num) { return mergesortByKey<&datum::zscore>(left, num); }

Datum* mergeZscore(Datum* left, Datum* right, int lnum, int rnum)
{
    return mergeByKey<&datum::zscore>(left, right, lnum, rnum);
}

void sortData(Data data)
{
    Datum* sorted = mergesortData(data->ps, data->nps);
    free(data->ps);
    data->ps = sorted;
}

void freeDatum(Datum d)
{
    free(d->cname);
    free(d);
}

void freeData(Data data)
{
    for (int i = 0; i < data->nps; i++) freeDatum(data->ps[i]);
    free(data->ps);
    free(data);
}

void fprintfData(FILE* out, Data data)
{
    int N = data->nps;
    if (N <= 0) {
        freeData(data);
        return;
    }
    fputs("Chr\tStart\tStop\tSample_tags\tAdj_control_tags\tEnrichment\tExcess\tp_value\tq_value\n", out);
    int nzeros = 0;
    while (nzeros < N && data->ps[nzeros]->pval == 0) nzeros++;
    Datum* zero_peaks = NULL;
    if (nzeros > 0) {
        zero_peaks = mergesortZscore(data->ps, nzeros);
        for (int rank = 0; rank < nzeros; rank++) {
            fprintfDatum(out, zero_peaks[rank], 0);
            freeDatum(zero_peaks[rank]);
        }
    }
    Datum* non_zero_peaks = data->ps + nzeros;
    for (int i = 0; i < N - nzeros; i++) {
        Datum d = non_zero_peaks[i];
        long double qvalue = (d->pval * N) / (nzeros + i + 1);
        if (!(qvalue > PVAL_THRESH)) fprintfDatum(out, d, qvalue); // a q-value that is not a number is written
        freeDatum(d);
    }
    free(zero_peaks);
    free(data->ps);
    free(data);
}
