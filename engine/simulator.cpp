// The exported window simulation: the tally arrays, the simulation of one
// window or of a whole row on threads from the process-wide generator, and
// the threshold chosen by false discovery rate.
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "beside.h"
#include "brenvik.h"
#include "parallel.h"
#include "random.h"
#include "simulation.h"

using simulation::tallyCount;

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

// ==== Simulation on the process-wide generator ====

void simulate(Window w, Thresh* ta)
{
    try {
        simulation::simulateOnce(w, generator::state, ta);
    } catch (const simulation::WindowError& e) {
        fatal("%s", e.what());
    }
}

void simulator(Window w, Thresh* ta)
{
    try {
        std::vector<simulation::Tally> tallies((size_t)tallyCount());
        for (int k = 0; k < tallyCount(); k++) tallies[k] = {ta[k]->flag, ta[k]->count, ta[k]->stop, ta[k]->avg};
        simulation::simulateWindow(w, generator::state, tallies.data());
        for (int k = 0; k < tallyCount(); k++) {
            ta[k]->flag = tallies[k].flag;
            ta[k]->count = tallies[k].count;
            ta[k]->stop = tallies[k].stop;
            ta[k]->avg = tallies[k].avg;
        }
    } catch (const simulation::WindowError& e) {
        fatal("%s", e.what());
    } catch (const std::bad_alloc&) {
        fatal("safe_malloc: Out of memory");
    }
}

const char* simulateWindows(Window* row, int nwindows, int threads, TakeTallies take, void* take_context,
                            JobBeside job, void* job_context)
{
    static std::string job_error; // the returned message lives until the next call
    std::string error;            // fatal only once every thread is done
    beside::Job reading(job, job_context);
    try {
        parallel::simulateRow(row, nwindows, parallel::threadsFor(threads), generator::state,
                              [&](int wi, Thresh* ta) { take(take_context, wi, ta); });
    } catch (const simulation::WindowError& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = "safe_malloc: Out of memory";
    } catch (const std::system_error& e) {
        error = std::string("simulateWindows: cannot start a thread (") + e.what() + ")";
    }
    if (!error.empty()) {
        reading.discard(); // the run ends before the job's chromosome
        fatal("%s", error.c_str());
    }
    job_error = reading.finish();
    return job_error.empty() ? NULL : job_error.c_str();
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
