// The body of a run: everything an entry point does between the intake of the
// configuration block and its return.
#ifndef BRENVIK_PIPELINE_H
#define BRENVIK_PIPELINE_H

void runPipeline(void);

#endif
