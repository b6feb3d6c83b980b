// `brenvik simulate` (also run as brenvik-simdata): a small synthetic
// ChIP-seq data set with planted enriched regions, the same for the same seed.
#ifndef BRENVIK_SIMDATA_SIMULATE_COMMAND_H
#define BRENVIK_SIMDATA_SIMULATE_COMMAND_H

// `program` names the command in its messages; argv[0] is the command's
// name.  Returns the exit status.
int simulateCommand(const char* program, int argc, char** argv);

#endif
