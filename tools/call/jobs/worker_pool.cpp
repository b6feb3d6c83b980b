/*
 * Runs jobs in forked processes and gathers their results in the parent. Each worker draws job
 * numbers from a counter in shared memory and writes one frame per job to its own pipe; the parent
 * polls the pipes, cuts the bytes back into frames and files each result under its job number. A
 * worker reports a failed job with an error frame and a non-zero exit status. The parent reads
 * until every pipe is at its end and then waits for the processes, so no worker stays blocked on a
 * full pipe.
 */
#include "worker_pool.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>
#include <atomic>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "failure.h"
#include "interrupt.h"
#include "test_hold.h"

namespace {

// A pipe may take fewer bytes than offered, so it goes on from where the last write stopped; a
// write broken off by a signal is tried again.
bool writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A frame: job index, 0 for a result or 1 for an error message, length, bytes.
void sendFrame(int fd, uint64_t index, uint8_t kind, const std::string& bytes)
{
    uint64_t length = bytes.size();
    // Numbers go in the machine's own byte order, which suits a pipe between a process and its
    // fork. The worker ends here if the parent can no longer be written to, as it has no other way
    // to report.
    if (!writeAll(fd, &index, sizeof index) || !writeAll(fd, &kind, sizeof kind) ||
        !writeAll(fd, &length, sizeof length) || !writeAll(fd, bytes.data(), bytes.size()))
        _exit(3);
}

// The next job to start, shared by the workers: each takes the next one when
// it is free, so a long job does not hold up the jobs dealt out behind it.
class JobCounter {
public:
    JobCounter()
    {
        // MAP_SHARED keeps this one page common to the parent and its forks; an ordinary variable
        // would be copied, and each worker would run every job.
        void* page = mmap(nullptr, sizeof(std::atomic<uint64_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                          -1, 0);
        if (page == MAP_FAILED) throw CallError(std::string("cannot map a shared page: ") + std::strerror(errno));
        next_ = new (page) std::atomic<uint64_t>(0);
    }
    ~JobCounter() { munmap(next_, sizeof *next_); }
    JobCounter(const JobCounter&) = delete;
    JobCounter& operator=(const JobCounter&) = delete;

    uint64_t take() { return next_->fetch_add(1); }
    void close(uint64_t jobs) { next_->store(jobs); }  // after a failure no job is started

private:
    std::atomic<uint64_t>* next_;
};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the job counter is shared between processes");

// Runs in the child and leaves through _exit, so the parent's exit handlers and copied stdio
// buffers are not run or flushed a second time.
[[noreturn]] void work(int fd, JobCounter& counter, size_t jobs, const std::function<std::string(size_t)>& job)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    restoreStopSignals();
    holdIfAsked("worker");
    // The counter runs past the number of jobs, once for each worker that finds nothing left; that
    // is how a worker learns to stop.
    for (size_t i; (i = counter.take()) < jobs;) {
        try {
            sendFrame(fd, i, 0, job(i));
        } catch (const std::exception& e) {
            // Closed before the message is sent, so the others stop after the job they are on.
            counter.close(jobs);
            sendFrame(fd, i, 1, e.what());
            _exit(2);
        }
    }
    _exit(0);
}

// Takes whole frames off the front of `buffer`.
void takeFrames(std::string& buffer, std::vector<std::string>& results, std::vector<bool>& done, std::string& error)
{
    const size_t head = sizeof(uint64_t) + 1 + sizeof(uint64_t);
    while (buffer.size() >= head) {
        uint64_t index, length;
        uint8_t kind;
        std::memcpy(&index, buffer.data(), sizeof index);
        std::memcpy(&kind, buffer.data() + sizeof index, 1);
        std::memcpy(&length, buffer.data() + sizeof index + 1, sizeof length);
        // A read can end in the middle of a frame; the rest stays in the buffer until more bytes
        // arrive.
        if (buffer.size() < head + length) return;
        std::string bytes = buffer.substr(head, length);
        buffer.erase(0, head + length);
        // With several failures the message taken last is the one reported.
        if (kind == 1) error = bytes;
        else if (index < results.size()) {
            results[index] = std::move(bytes);
            done[index] = true;
        }
    }
}

}  // namespace

std::vector<std::string> runJobs(size_t jobs, int workers, const std::function<std::string(size_t)>& job)
{
    std::vector<std::string> results(jobs);
    std::vector<bool> done(jobs, false);
    if (jobs == 0) return results;
    size_t count = std::min<size_t>(jobs, workers < 1 ? 1 : workers);
    std::vector<pid_t> pids;
    std::vector<pollfd> pipes;
    std::vector<std::string> buffers(count);
    JobCounter counter;
    // A fork copies unwritten stdio buffers along with the rest of the memory, so they are emptied
    // first.
    std::fflush(nullptr);  // nothing buffered is written twice
    for (size_t w = 0; w < count; w++) {
        int fds[2];
        if (pipe(fds) != 0) throw CallError(std::string("cannot create a pipe: ") + std::strerror(errno));
        pid_t pid = fork();
        if (pid < 0) throw CallError(std::string("cannot start a worker process: ") + std::strerror(errno));
        if (pid == 0) {
            ::close(fds[0]);
            // The child inherits the reading ends of the pipes made before it and has no use for
            // them.
            for (const pollfd& p : pipes) ::close(p.fd);
            work(fds[1], counter, jobs, job);
        }
        ::close(fds[1]);
        pids.push_back(pid);
        pipes.push_back({fds[0], POLLIN, 0});
    }
    std::string error;
    size_t open = count;
    char chunk[1 << 16];
    while (open > 0) {
        if (poll(pipes.data(), pipes.size(), -1) < 0 && errno != EINTR) break;
        for (size_t w = 0; w < count; w++) {
            if (pipes[w].fd < 0 || pipes[w].revents == 0) continue;
            // A read of 0 means that the worker has ended. This works because the parent closes
            // its copy of the writing end right after each fork, before a later worker could
            // inherit it.
            ssize_t n = ::read(pipes[w].fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                buffers[w].append(chunk, static_cast<size_t>(n));
                takeFrames(buffers[w], results, done, error);
                continue;
            }
            ::close(pipes[w].fd);
            pipes[w].fd = -1;  // poll skips it from now on
            open--;
        }
    }
    bool failed = false;
    for (pid_t pid : pids) {
        int status = 0;
        // Every worker is waited for even after a failure, so none is left as a zombie.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    // A job's own message comes first, since it says more than the general one below.
    if (!error.empty()) throw CallError(error);
    for (size_t i = 0; i < jobs; i++)
        if (!done[i] || failed) throw CallError("a worker process ended without its results (see the message above)");
    return results;
}
