#include "interrupt.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> stopping{false}, quitting{false};
std::atomic<long> watched_parent{0};
std::thread* watcher = nullptr;  // of the process that started it
pid_t watcher_pid = 0;

// A normal exit ends the watcher first, so no thread outlives main.
void endWatch()
{
    if (watcher == nullptr || getpid() != watcher_pid) return;  // a forked child has no watcher thread
    quitting.store(true);
    pthread_kill(watcher->native_handle(), SIGTERM);  // wakes it at once
    watcher->join();
}

// SIGHUP (the terminal closed, an ssh session dropped) stops a run as
// SIGTERM does, unless the run was started to outlive its terminal (nohup):
// blocked, an ignored signal would still reach the watcher.
bool hangupIgnored()
{
    static const bool ignored = [] {
        struct sigaction now;
        return sigaction(SIGHUP, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
    }();
    return ignored;
}

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    if (!hangupIgnored()) sigaddset(&set, SIGHUP);
    return set;
}

// The registered clean-ups, guarded by stopLock().
std::vector<std::function<void()>*>& cleanups()
{
    static std::vector<std::function<void()>*> list;
    return list;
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

const char* cause(int signal)
{
    if (signal == SIGINT) return "interrupted (SIGINT)";
    if (signal == SIGTERM) return "stopped (SIGTERM)";
    if (signal == SIGHUP) return "stopped (SIGHUP)";
    return "stopped: the process that started it is gone";
}

}  // namespace

std::recursive_mutex& stopLock()
{
    static std::recursive_mutex lock;
    return lock;
}

StopCleanup::StopCleanup(std::function<void()> cleanup) : cleanup_(std::move(cleanup))
{
    std::lock_guard<std::recursive_mutex> hold(stopLock());
    cleanups().push_back(&cleanup_);
}

StopCleanup::~StopCleanup()
{
    std::lock_guard<std::recursive_mutex> hold(stopLock());
    auto& list = cleanups();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == &cleanup_) {
            list.erase(it);
            break;
        }
}

void workIsDone() { quitting.store(true); }

void yieldToStop()
{
    sigset_t pending;
    sigpending(&pending);
    const sigset_t stops = stopSignals();
    bool pending_stop = false;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        pending_stop = pending_stop || (sigismember(&stops, signal) && sigismember(&pending, signal));
    if (!stopping.load() && !pending_stop) return;
    for (;;) pause();
}

void startInterruptWatch(const std::string& program)
{
    // The signals are taken by the watcher alone: blocked here, in every
    // thread started from now on, and never interrupting a system call of
    // the main thread, which therefore never cleans up beside the watcher.
    // One that comes before anything is registered still ends the process.
    sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    watcher_pid = getpid();
    std::atexit(endWatch);
    watcher = new std::thread([program, set] {
        const timespec tick = {0, 50 * 1000 * 1000};
        for (;;) {
            int signal = sigtimedwait(&set, nullptr, &tick);
            if (quitting.load()) return;  // the work is done: a stop now would only make its end look failed
            if (signal < 0 && !parentGone(watched_parent.load())) continue;
            stopping.store(true);
            std::lock_guard<std::recursive_mutex> hold(stopLock());
            if (quitting.load()) return;  // the results were put in place while it waited
            auto& list = cleanups();
            for (auto it = list.rbegin(); it != list.rend(); ++it) (**it)();
            // Last: a reader gone with the parent must not stop the clean-up.
            std::fprintf(stderr, "%s: %s; removed what it had written\n", program.c_str(), cause(signal));
            _exit(signal == SIGINT ? 130 : signal == SIGHUP ? 129 : 143);
        }
    });
}

// When the watched process is our own parent, its death is signalled at
// once (SIGTERM, taken by the watcher like a user's), without waiting for
// the next look.
void watchParent(long pid)
{
    watched_parent.store(pid);
    if (pid <= 0 || getppid() != static_cast<pid_t>(pid)) return;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // It died before the call above; to the process, so that the watcher takes it.
    if (getppid() != static_cast<pid_t>(pid)) kill(getpid(), SIGTERM);
}

void restoreStopSignals()
{
    sigset_t set = stopSignals();
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    if (sigismember(&set, SIGHUP)) signal(SIGHUP, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void removeWhileWritten(const std::string& path, const std::string& aside)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string& gone = std::rename(path.c_str(), aside.c_str()) == 0 ? aside : path;
    // A file whose path was looked up just before the rename may still land.
    for (int attempt = 0; attempt < 5 && fs::exists(fs::symlink_status(gone, ec)); attempt++) {
        fs::remove_all(gone, ec);
        if (ec) usleep(2000);
    }
}
