#include "interrupt.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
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

// A parent that died but is not yet reaped still answers kill(pid, 0): its
// state in /proc says it is a zombie.
bool parentGone(long pid)
{
    if (pid <= 0) return false;
    if (kill(static_cast<pid_t>(pid), 0) != 0) return errno == ESRCH;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key, state;
    while (status >> key && key != "State:") status.ignore(1 << 12, '\n');
    return status >> state && state == "Z";
}

// When the watched process is our own parent, its death is signalled at
// once (SIGTERM, taken by the watcher like a user's), without waiting for
// the next look.
void stopWithParent(long pid)
{
    if (pid <= 0 || getppid() != static_cast<pid_t>(pid)) return;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != static_cast<pid_t>(pid)) raise(SIGTERM);  // it died before the call above
}

}  // namespace

std::recursive_mutex& stopLock()
{
    static std::recursive_mutex lock;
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
    stopWithParent(parent_pid);
    std::thread([cleanup, parent_pid, set] {
        const timespec tick = {0, 50 * 1000 * 1000};
        for (;;) {
            int signal = sigtimedwait(&set, nullptr, &tick);
            if (signal < 0 && !parentGone(parent_pid)) continue;
            stopping.store(true);
            std::lock_guard<std::recursive_mutex> hold(stopLock());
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
