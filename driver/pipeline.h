// The body of a run: everything an entry point does between the intake of the
// configuration block and its return.
#ifndef BRENVIK_PIPELINE_H
#define BRENVIK_PIPELINE_H

#include "random.h"

// `stream` is the seeded generator the windows' simulations draw from;
// `threads` (at least 1) simulate them.
void runPipeline(const generator::State& stream, int threads);

#endif
