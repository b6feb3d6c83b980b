#include "interrupt.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> received{0};

void onSignal(int signal) { received.store(signal); }

bool parentGone(long pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH); }

}  // namespace

std::mutex& stopLock()
{
    static std::mutex lock;
    return lock;
}

void yieldToStop()
{
    if (received.load() == 0) return;
    for (;;) pause();
}

void startInterruptWatch(std::function<void()> cleanup, long parent_pid)
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::thread([cleanup, parent_pid] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            int signal = received.load();
            if (signal == 0 && !parentGone(parent_pid)) continue;
            std::lock_guard<std::mutex> hold(stopLock());
            cleanup();
            _exit(signal == SIGINT ? 130 : 143);
        }
    }).detach();
}
