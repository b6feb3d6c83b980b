// htslib's blocks of decompressed text, read ahead on a thread of their own:
// inflating a gzip file takes about as long as cutting and parsing its lines.
#ifndef BRENVIK_PREP_READAHEAD_H
#define BRENVIK_PREP_READAHEAD_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <htslib/bgzf.h>

class ReadAhead {
public:
    explicit ReadAhead(BGZF* in);  // starts reading; `in` stays the thread's until destruction
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The text of the next blocks, as bgzf_read_block gives them: false when
    // a read failed (after the text before it), empty at the end.  After a
    // failure the next call tries the read again, as a sequential reader
    // would.  Valid until the next call.
    bool next(const char*& data, size_t& size);

private:
    struct Block {
        std::vector<char> text;
        bool ok;
    };
    // Blocks go over in batches, so the threads meet seldom.
    static constexpr size_t BATCH = 1 << 18, DEPTH = 4;

    void run();

    BGZF* in_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> ready_;
    std::vector<std::vector<char>> spare_;  // buffers handed back, for reuse
    Block current_ = {{}, true};
    bool stop_ = false, retry_ = false, failed_ = false;  // failed_: the thread waits for retry_
    bool finished_ = false;                               // the end was handed out
    std::thread thread_;
};

#endif
