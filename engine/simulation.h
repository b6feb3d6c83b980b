// The window simulation's core, drawing from a generator state it is given
// rather than the process-wide one, and reporting a window it cannot simulate
// by exception rather than ending the process: so threads can simulate
// windows side by side, each from its own place in the seeded stream.  Built
// into brenvik_core, hidden; the exported simulator, simulate and
// simulateWindows wrap it.
#ifndef BRENVIK_SIMULATION_H
#define BRENVIK_SIMULATION_H

#include <cstdint>
#include <stdexcept>

#include "brenvik.h"
#include "random.h"

namespace simulation {

// One threshold's tally, as the exported Thresh record holds it.
struct Tally {
    int flag;
    int count;
    int stop;
    double avg;
};

// A window that cannot be simulated; what() is the message of the run's
// fatal error.
struct WindowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Tallies per window: N_THRESHES, none for an inverted range.
inline int tallyCount() { return N_THRESHES > 0 ? N_THRESHES : 0; }

// The generator values the window's simulations take: N_SIMS per read, none
// for a window without reads or a run without simulations.
inline uint64_t drawsOf(Window w)
{
    const int reads = getWNReads(w);
    return reads > 0 && N_SIMS > 0 ? (uint64_t)N_SIMS * (uint64_t)reads : 0;
}

// The window's N_SIMS simulations from tallies[0 .. tallyCount()), which give
// the averages to add to and receive everything the exported simulator leaves
// in its tally array; draws exactly drawsOf(w) values from rng.
void simulateWindow(Window w, generator::State& rng, Tally* tallies);

// One placement on tallies as they are (the exported simulate).
void simulateOnce(Window w, generator::State& rng, Thresh* ta);

} // namespace simulation

#endif
