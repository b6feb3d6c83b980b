// A job run on a thread of its own beside the window simulation (the next
// chromosome's reading), whose effects on the run's output are held back:
// the readers' skipped-line notices are kept and written out only when the
// pipeline reaches the point where a serial run would have written them, and
// a fatal error inside the job parks its thread with the message instead of
// ending the process, so the pipeline can end the run at that same point.
#ifndef BRENVIK_BESIDE_H
#define BRENVIK_BESIDE_H

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace beside {

// One line of the readers' notices: on standard output, or held when the
// calling thread runs a job beside.
void notice(const char* line);

// True on a thread running a job beside; fatal then parks it.
bool holding();

// Records the fatal error of the job on this thread and blocks the thread
// for good; the process ends on the pipeline's thread.
[[noreturn]] void park(const std::string& message);

class Job {
public:
    // Starts job(context) on a thread of its own; a null job does nothing.
    Job(void (*job)(void*), void* context);
    ~Job(); // waits for the job, whatever happened
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Waits for the job, writes its held notices to standard output and
    // returns the message of its fatal error, empty when it had none.
    std::string finish();

    // Waits for the job and drops what it held: the run ends before it.
    void discard();

private:
    friend void park(const std::string& message);
    friend void notice(const char* line);
    void wait();
    static void run(Job* self, void (*job)(void*), void* context);

    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool parked_ = false; // the job's thread is blocked in park and never joins
    std::string held_;    // the notices so far, written by the job's thread only
    std::string notices_; // all of them, once done
    std::string fatal_;
    void (*deferred_)(void*) = nullptr; // the job, when no thread could run it
    void* deferred_context_ = nullptr;
    std::thread thread_;
};

} // namespace beside

#endif
