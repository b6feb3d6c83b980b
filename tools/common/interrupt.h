// Stopping on SIGINT, SIGTERM or SIGHUP, or when a watched parent process is gone:
// a watcher thread takes the signals, runs the clean-ups and ends the process
// within a fraction of a second, whatever the main thread is doing (the
// engine's loops have no point at which to ask).  Renames of finished files
// hold the lock, so a stop never lands between them and their record in the
// directory's marker.
#ifndef BRENVIK_PREP_INTERRUPT_H
#define BRENVIK_PREP_INTERRUPT_H

#include <functional>
#include <mutex>
#include <string>

// First thing in main, before any file is made: from here on a signal waits
// for the watcher, which runs every registered clean-up, says on standard
// error that `program` was interrupted, and exits with 130 (SIGINT), 129
// (SIGHUP, unless ignored from the start, as under nohup) or 143 (SIGTERM,
// parent gone).
void startInterruptWatch(const std::string& program);
// Also stop once process `pid` is gone (<= 0: never).
void watchParent(long pid);

// A clean-up the watcher runs while this object lives; the latest runs first.
class StopCleanup {
public:
    explicit StopCleanup(std::function<void()> cleanup);
    ~StopCleanup();
    StopCleanup(const StopCleanup&) = delete;
    StopCleanup& operator=(const StopCleanup&) = delete;

private:
    std::function<void()> cleanup_;
};

// Held by the watcher through its clean-up, and by whatever else removes or
// renames a run's files (recursive: the clean-up calls those same functions).
std::recursive_mutex& stopLock();
// A forked worker: the signals back to their defaults and unblocked, so it
// dies of them.
void restoreStopSignals();
// The results are in place: a stop from now on is ignored, so a finished run
// never ends as an interrupted one.  Call it holding stopLock().
void workIsDone();

// After a signal, other failures are its echo (workers killed with the same
// signal): the caller waits here for the watcher's exit instead of reporting them.
void yieldToStop();

// Removes a directory other threads may still be writing into: renamed to
// `aside` first, so that no new file can be made under its old path, then
// removed.
void removeWhileWritten(const std::string& path, const std::string& aside);

#endif
