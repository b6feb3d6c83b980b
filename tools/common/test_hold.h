// A pause point for tests that stop a run at a chosen stage: a timed guess
// ("stop it 0.3 s after this line") misses the stage whenever the run is
// faster or the machine slower than expected.  With BRENVIK_TEST_HOLD=TEXT
// in the environment, the thread that reaches a point named by TEXT (a
// progress line beginning with TEXT, or "worker": a worker process before
// its first job) says "held at TEXT" on standard error and stays there:
// until the file BRENVIK_TEST_GATE names (a FIFO) has been opened, written
// and closed, or, without a gate, until a signal ends the process.  Unset,
// as in every real run, it costs one look at the environment.
#ifndef BRENVIK_COMMON_TEST_HOLD_H
#define BRENVIK_COMMON_TEST_HOLD_H

#include <string>

void holdIfAsked(const std::string& point);

#endif
