// Independent jobs run in forked worker processes, since the engine keeps its
// configuration and random state in process-wide variables.  Each job's
// result comes back as bytes through a pipe; results are returned in job
// order, so the outcome never depends on the number of workers.  Workers take
// the jobs in index order, each the next one when it is free.  A worker
// dies with its parent (PR_SET_PDEATHSIG) and on SIGINT/SIGTERM.
#ifndef BRENVIK_CALL_WORKER_POOL_H
#define BRENVIK_CALL_WORKER_POOL_H

#include <functional>
#include <string>
#include <vector>

// Throws CallError when a job throws or a worker ends without its results.
std::vector<std::string> runJobs(size_t jobs, int workers, const std::function<std::string(size_t)>& job);

#endif
