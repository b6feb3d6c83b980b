// Stopping on SIGINT or SIGTERM, or when a watched parent process is gone:
// a watcher thread takes the signals, runs the clean-up and ends the process
// within a fraction of a second, whatever the main thread is doing (the
// engine's loops have no point at which to ask).  Renames of finished files hold the lock, so a stop
// never lands between them and their record in the directory's marker.
#ifndef BRENVIK_CALL_INTERRUPT_H
#define BRENVIK_CALL_INTERRUPT_H

#include <functional>
#include <mutex>

// `cleanup` runs once, on the watcher thread, before the exit with 130
// (SIGINT) or 143 (SIGTERM, parent gone).
void startInterruptWatch(std::function<void()> cleanup, long parent_pid);
std::mutex& stopLock();
// A forked worker: the signals back to their defaults and unblocked, so it
// dies of them.
void restoreStopSignals();
// After a signal, other failures are its echo (workers killed with the same
// signal): the caller waits here for the watcher's exit instead of reporting them.
void yieldToStop();

#endif
