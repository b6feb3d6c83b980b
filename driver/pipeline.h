// The body of a run: everything an entry point does between the intake of the
// configuration block and its return.
#ifndef BRENVIK_PIPELINE_H
#define BRENVIK_PIPELINE_H

// `threads` simulate the windows, 0 meaning one per core; the simulations
// draw from the process-wide generator, seeded before.
void runPipeline(int threads);

#endif
