// Simulating the windows of one chromosome on several threads with exactly
// the results of simulating them one after the other.
//
// Each window's simulations take N_SIMS values per read from the one seeded
// stream, so where every window's values begin is known before any window is
// simulated.  The windows are cut into contiguous chunks; a thread takes a
// chunk, jumps its own copy of the generator state to the chunk's first value
// and simulates the chunk's windows in order.  The calling thread hands the
// results on strictly in window order as they complete, so everything done
// with them (thresholds, regions, report lines, errors) happens in the order
// and on the thread of a serial run.
#ifndef BRENVIK_PARALLEL_H
#define BRENVIK_PARALLEL_H

#include <functional>

#include "brenvik.h"
#include "random.h"

namespace parallel {

// The threads of a simulation asked for `requested`: that many when it is
// positive, otherwise one per core this process may run on (so a process
// confined to two cores uses two).
int threadsFor(int requested);

// Receives the tallies of window `wi` after its simulations, exactly as
// newThreshArray followed by simulator would leave them.  The array belongs
// to simulateRow and is released when the call returns.
using TakeWindow = std::function<void(int wi, Thresh* ta)>;

// Simulates every window of row[0 .. nwindows) that holds sample reads on
// `threads` threads (1 runs the same path with one helper thread) and calls
// `take` for each, in increasing window order, on the calling thread.
//
// `rng` is the stream at the row's first value on entry and, on return, just
// past its last, as if the windows had been simulated one after the other on
// it.  The configuration block and the row must not change during the call.
//
// A window that cannot be simulated (its mappable length beyond a position,
// memory exhausted) throws simulation::WindowError on the calling thread when
// the hand-over reaches it: every window before it has been taken, none after
// it is, and `rng` is left undefined.  No helper thread ends the process or
// writes anything.  An exception thrown by `take` stops the helpers and
// passes on; the helpers are always joined before simulateRow returns or
// throws.
void simulateRow(Window* row, int nwindows, int threads, generator::State& rng, const TakeWindow& take);

} // namespace parallel

#endif
