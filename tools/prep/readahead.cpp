#include "readahead.h"

#include <htslib/hfile.h>
#include <isa-l/igzip_lib.h>

struct ReadAhead::Inflater {
    static constexpr size_t INPUT = 1 << 18;
    inflate_state state;
    std::vector<uint8_t> input = std::vector<uint8_t>(INPUT);
    bool input_ended = false, failed = false;
    bool in_member = false;  // the input ends inside a member: the file is cut

    Inflater()
    {
        isal_inflate_init(&state);
        state.crc_flag = ISAL_GZIP;  // header and trailer checked, CRC included
    }
};

ReadAhead::ReadAhead(BGZF* in, bool gzip)
    : in_(in), inflater_(gzip ? std::make_unique<Inflater>() : nullptr), thread_(&ReadAhead::run, this)
{
}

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

bool ReadAhead::readBlocks(std::vector<char>& text, bool& end)
{
    // A block htslib holds already is taken before the next is read.
    if (in_->block_offset >= in_->block_length) {
        in_->block_offset = in_->block_length = 0;
        if (bgzf_read_block(in_) != 0) return false;
    }
    const char* block = static_cast<const char*>(in_->uncompressed_block);
    end = in_->block_offset >= in_->block_length;
    text.insert(text.end(), block + in_->block_offset, block + in_->block_length);
    in_->block_offset = in_->block_length;
    return true;
}

bool ReadAhead::inflate(std::vector<char>& text, bool& end)
{
    Inflater& z = *inflater_;
    if (z.failed) return false;  // what cannot be inflated stays so
    inflate_state& s = z.state;
    if (s.avail_in == 0 && !z.input_ended) {
        ssize_t n = hread(in_->fp, z.input.data(), z.input.size());
        if (n < 0) return false;  // a read error may pass: tried again
        z.input_ended = n == 0;
        s.next_in = z.input.data();
        s.avail_in = static_cast<uint32_t>(n);
    }
    if (s.avail_in == 0 && z.input_ended) {
        // Between members the file may end; inside one it was cut.
        z.failed = z.in_member;
        end = !z.in_member;
        return !z.failed;
    }
    if (s.block_state == ISAL_BLOCK_FINISH) {  // another member follows
        isal_inflate_reset(&s);
        s.crc_flag = ISAL_GZIP;
    }
    constexpr size_t OUTPUT = 1 << 17;
    const size_t had = text.size();
    text.resize(had + OUTPUT);
    s.next_out = reinterpret_cast<uint8_t*>(text.data() + had);
    s.avail_out = OUTPUT;
    const uint32_t avail_in = s.avail_in;
    const int r = isal_inflate(&s);
    text.resize(had + OUTPUT - s.avail_out);
    z.in_member = s.block_state != ISAL_BLOCK_FINISH;
    // Above 0: more input or room wanted, which the next call gives; a call
    // that took nothing and gave nothing would be repeated for ever.
    z.failed = r < 0 || (s.avail_in == avail_in && text.size() == had && z.in_member);
    return !z.failed;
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
        while (ok && !end && text.size() < BATCH)
            ok = inflater_ != nullptr ? inflate(text, end) : readBlocks(text, end);
        lock.lock();
        if (!text.empty()) ready_.push_back(Block{std::move(text), true});
        if (!ok || end) ready_.push_back(Block{{}, ok});  // the failure, or the empty block at the end
        failed_ = !ok;
        changed_.notify_all();
        if (end) return;  // nothing is asked for past the end
    }
}
