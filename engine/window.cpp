// Windows and the mappability file, the sample's aligned-read reader, the
// signal track scan, and region assembly at a window's chosen threshold.
#include "brenvik.h"

// ==== Windows, mappability, sample reads and the signal scan ====



// ==== Region assembly ====

// The regions of the window's threshold that touch the window, cut to it.  The
// first may join the pending region; every region completed is scored, and the
// last stays pending since it may go on in the next window.
void findPeaks(FILE* out, ActThresh at, Starts sample_starts, Starts control_starts, Data data,
               long double* pCache, long double* factCache, int* last_startp, int* last_stopp, int w_start,
               int w_stop, long double scaling_factor, int max_fact, int max_exp, String cname)
{
    auto flush = [&]() {
        fprintfTagData(out, sample_starts, control_starts, data, pCache, factCache, *last_startp, *last_stopp,
                       scaling_factor, max_fact, max_exp, cname);
    };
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
