// `brenvik hold-outdir DIR PARENT_PID NAME...` (for the R package): another
// program's run takes an output directory by the same protocol as a call.
// It claims DIR for the files NAME..., says "ready" on standard output and
// holds the lock while the program stages its files in DIR/.brenvik-tmp-staged/;
// the line "commit" on standard input puts them in place.  The end of its
// input, a stop signal or the end of PARENT_PID give the directory back as
// it was, staged files removed.
#ifndef BRENVIK_CALL_HOLD_OUTDIR_H
#define BRENVIK_CALL_HOLD_OUTDIR_H

// argv[0] is "hold-outdir"; the exit status: 0 when committed.
int holdOutdir(int argc, char** argv);

#endif
