// The window simulation written plainly, step for step, as the yardstick the
// engine's buffered simulation must match draw for draw and value for value:
// one allocation per event, the event list built at the leaves of a top-down
// merge sort (first part n / 2 reads, ties taken from the right), and a walk
// that visits every threshold at every group of equal positions.
#ifndef BRENVIK_REFERENCE_SIMULATION_H
#define BRENVIK_REFERENCE_SIMULATION_H

#include <cstdlib>

#include "brenvik.h"

namespace reference {

inline Pos newPos(int position, int score)
{
    Pos p = (Pos)safe_malloc(sizeof *p);
    p->pos = position;
    p->score = score;
    return p;
}

inline Ps newPs(int nps)
{
    Ps list = (Ps)safe_malloc(sizeof *list);
    list->nps = nps;
    list->ps = (Pos*)safe_malloc((size_t)nps * sizeof(Pos));
    return list;
}

inline void freePs(Ps list)
{
    free(list->ps);
    free(list);
}

inline Ps mergePs(Ps left, Ps right)
{
    Ps out = newPs(left->nps + right->nps);
    int i = 0, j = 0, k = 0;
    while (i < left->nps && j < right->nps) {
        if (left->ps[i]->pos < right->ps[j]->pos)
            out->ps[k++] = left->ps[i++];
        else
            out->ps[k++] = right->ps[j++];
    }
    while (i < left->nps) out->ps[k++] = left->ps[i++];
    while (j < right->nps) out->ps[k++] = right->ps[j++];
    freePs(left);
    freePs(right);
    return out;
}

inline Ps mergesortPs(Window w, int num)
{
    if (num == 1) {
        int length = (int)(getWMapFract(w) * (double)W_SIZE);
        int position = RandomInteger(0, length);
        Ps list = newPs(2);
        list->ps[0] = newPos(position, START);
        list->ps[1] = newPos(position + READ_LENGTH, STOP);
        return list;
    }
    int half = num / 2;
    Ps left = mergesortPs(w, half);
    Ps right = mergesortPs(w, num - half);
    return mergePs(left, right);
}

inline void walk(Ps list, Thresh* ta)
{
    int height = 0;
    int i = 0;
    while (i < list->nps) {
        Pos e = list->ps[i];
        height += e->score;
        while (i + 1 < list->nps && list->ps[i + 1]->pos == e->pos) {
            free(e);
            e = list->ps[++i];
            height += e->score;
        }
        int pos = e->pos;
        for (int t = MIN_THRESH; t <= MAX_THRESH; t++) {
            Thresh T = ta[t - MIN_THRESH];
            if (height < t) {
                if (T->flag == 1) {
                    T->flag = 0;
                    T->stop = pos;
                }
            } else {
                if (T->flag == 0) {
                    if (pos - T->stop > MAX_GAP) T->count++;
                    T->flag = 1;
                }
            }
        }
        free(e);
        i++;
    }
    freePs(list);
}

inline void initializeThreshArray(Thresh* ta)
{
    for (int k = 0; k < N_THRESHES; k++) {
        ta[k]->flag = 0;
        ta[k]->count = 0;
        ta[k]->stop = ~MAX_GAP;
    }
}

inline void simulate(Window w, Thresh* ta)
{
    walk(mergesortPs(w, getWNReads(w)), ta);
    for (int k = 0; k < N_THRESHES; k++) ta[k]->avg = (double)ta[k]->count / (double)N_SIMS + ta[k]->avg;
}

inline void simulator(Window w, Thresh* ta)
{
    for (int s = 0; s < N_SIMS; s++) {
        reference::initializeThreshArray(ta); // qualified: the engine has the same names
        reference::simulate(w, ta);
    }
}

} // namespace reference

#endif
