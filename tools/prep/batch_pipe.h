// Batches of records made on a thread of their own and taken, in the order
// they were made, by the reading thread: decoding a file and handling its
// records then overlap instead of adding up.  A few batches wait at most,
// and taken ones are handed back for reuse, so memory stays bounded and
// allocation happens only at the start.
#ifndef BRENVIK_PREP_BATCH_PIPE_H
#define BRENVIK_PREP_BATCH_PIPE_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

template <class Batch>
class BatchPipe {
public:
    // `fill` makes the next batch into the one it is given (a reused one:
    // it clears it first) and says whether more follow.  An exception it
    // throws reaches the taker after the batches made before it.
    explicit BatchPipe(std::function<bool(Batch&)> fill) : fill_(std::move(fill)), thread_(&BatchPipe::run, this) {}
    ~BatchPipe()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    BatchPipe(const BatchPipe&) = delete;
    BatchPipe& operator=(const BatchPipe&) = delete;

    // The next batch, valid until the next call; null after the last.
    const Batch* next()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (has_current_) spare_.push_back(std::move(current_));
        has_current_ = false;
        if (ended_) return nullptr;
        changed_.wait(lock, [this] { return !ready_.empty(); });
        Made made = std::move(ready_.front());
        ready_.pop_front();
        changed_.notify_all();
        ended_ = made.last;
        if (made.error) std::rethrow_exception(made.error);
        current_ = std::move(made.batch);
        has_current_ = true;
        return &current_;
    }

private:
    static constexpr size_t DEPTH = 4;  // batches made ahead
    struct Made {
        Batch batch;
        bool last;
        std::exception_ptr error;
    };

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stop_ || ready_.size() < DEPTH; });
            if (stop_) return;
            Made made{Batch{}, false, nullptr};
            if (!spare_.empty()) {
                made.batch = std::move(spare_.back());
                spare_.pop_back();
            }
            lock.unlock();
            try {
                made.last = !fill_(made.batch);
            } catch (...) {
                made.error = std::current_exception();
                made.last = true;
            }
            lock.lock();
            const bool last = made.last;
            ready_.push_back(std::move(made));
            changed_.notify_all();
            if (last) return;
        }
    }

    std::function<bool(Batch&)> fill_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Made> ready_;
    std::vector<Batch> spare_;
    Batch current_{};
    bool has_current_ = false, ended_ = false, stop_ = false;
    std::thread thread_;  // last: started once the rest is set up
};

#endif
