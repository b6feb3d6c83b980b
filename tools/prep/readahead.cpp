#include "readahead.h"

ReadAhead::ReadAhead(BGZF* in) : in_(in), thread_(&ReadAhead::run, this) {}

ReadAhead::~ReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool ReadAhead::next(const char*& data, size_t& size)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (finished_) {  // the thread has stopped at the end
        data = nullptr;
        size = 0;
        return true;
    }
    if (current_.text.capacity() > 0) spare_.push_back(std::move(current_.text));
    if (!current_.ok) {
        retry_ = true;  // asked for more after a failure: read again
        changed_.notify_all();
    }
    changed_.wait(lock, [this] { return !ready_.empty(); });
    current_ = std::move(ready_.front());
    ready_.pop_front();
    changed_.notify_all();
    data = current_.text.data();
    size = current_.text.size();
    finished_ = current_.ok && size == 0;
    return current_.ok;
}

void ReadAhead::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || (ready_.size() < DEPTH && (!failed_ || retry_)); });
        if (stop_) return;
        failed_ = retry_ = false;
        std::vector<char> text;
        if (!spare_.empty()) {
            text = std::move(spare_.back());
            spare_.pop_back();
        }
        lock.unlock();
        text.clear();
        bool ok = true, end = false;
        while (ok && !end && text.size() < BATCH) {
            // A block htslib holds already is taken before the next is read.
            if (in_->block_offset >= in_->block_length) {
                in_->block_offset = in_->block_length = 0;
                ok = bgzf_read_block(in_) == 0;
            }
            if (!ok) break;
            const char* block = static_cast<const char*>(in_->uncompressed_block);
            end = in_->block_offset >= in_->block_length;
            text.insert(text.end(), block + in_->block_offset, block + in_->block_length);
            in_->block_offset = in_->block_length;
        }
        lock.lock();
        if (!text.empty()) ready_.push_back(Block{std::move(text), true});
        if (!ok || end) ready_.push_back(Block{{}, ok});  // the failure, or the empty block at the end
        failed_ = !ok;
        changed_.notify_all();
        if (end) return;  // nothing is asked for past the end
    }
}
