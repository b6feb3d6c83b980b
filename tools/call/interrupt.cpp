#include "interrupt.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<bool> stopping{false};

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

bool parentGone(long pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH); }

}  // namespace

std::mutex& stopLock()
{
    static std::mutex lock;
    return lock;
}

void yieldToStop()
{
    sigset_t pending;
    sigpending(&pending);
    if (!stopping.load() && !sigismember(&pending, SIGINT) && !sigismember(&pending, SIGTERM)) return;
    for (;;) pause();
}

void startInterruptWatch(std::function<void()> cleanup, long parent_pid)
{
    // The signals are taken by the watcher alone: blocked here, in every
    // thread started from now on, and never interrupting a system call of
    // the main thread, which therefore never cleans up beside the watcher.
    sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([cleanup, parent_pid, set] {
        const timespec tick = {0, 50 * 1000 * 1000};
        for (;;) {
            int signal = sigtimedwait(&set, nullptr, &tick);
            if (signal < 0 && !parentGone(parent_pid)) continue;
            stopping.store(true);
            std::lock_guard<std::mutex> hold(stopLock());
            cleanup();
            _exit(signal == SIGINT ? 130 : 143);
        }
    }).detach();
}

void restoreStopSignals()
{
    sigset_t set = stopSignals();
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}
