#include "beside.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <system_error>

namespace beside {
namespace {

// The one job running beside (a process runs one call at a time) and its
// thread.  Not thread-local storage: that would make the library depend on
// the dynamic loader's.
std::atomic<Job*> running{nullptr};
std::atomic<std::thread::id> running_thread{};

bool onJobThread() { return running.load() != nullptr && running_thread.load() == std::this_thread::get_id(); }

} // namespace

void notice(const char* line)
{
    if (!onJobThread()) {
        puts(line);
        return;
    }
    Job* job = running.load();
    job->held_.append(line);
    job->held_.push_back('\n');
}

bool holding() { return onJobThread(); }

Job::Job(void (*job)(void*), void* context)
{
    if (job == nullptr) {
        done_ = true;
        return;
    }
    try {
        thread_ = std::thread(&Job::run, this, job, context);
    } catch (const std::system_error&) { // no thread to be had: the job runs in its place, after the windows
        deferred_ = job;
        deferred_context_ = context;
        done_ = true;
    }
}

Job::~Job() { wait(); }

void Job::run(Job* self, void (*job)(void*), void* context)
{
    running_thread = std::this_thread::get_id();
    running = self;
    job(context);
    running = nullptr;
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->notices_ = std::move(self->held_);
    self->done_ = true;
    self->ended_.notify_all();
}

void park(const std::string& message)
{
    Job* self = running.load();
    running = nullptr;
    {
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->notices_ = std::move(self->held_);
        self->fatal_ = message;
        self->parked_ = true;
        self->done_ = true;
        self->ended_.notify_all();
    }
    for (;;) pause(); // until the process ends; the Job may be gone by then
}

void Job::wait()
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ended_.wait(lock, [&] { return done_; });
    }
    if (thread_.joinable()) {
        if (parked_)
            thread_.detach();
        else
            thread_.join();
    }
}

std::string Job::finish()
{
    wait();
    if (deferred_ != nullptr) {
        void (*job)(void*) = deferred_;
        deferred_ = nullptr;
        job(deferred_context_); // on this thread, where its notices and errors come in order anyway
    }
    fputs(notices_.c_str(), stdout);
    notices_.clear();
    return fatal_;
}

void Job::discard()
{
    wait();
    notices_.clear();
}

} // namespace beside
