// The decompressed text of a gzip or BGZF file, read ahead on a thread of
// its own: inflating takes about as long as cutting and parsing the lines.
// BGZF blocks come from htslib; plain gzip, whose one stream htslib inflates
// with zlib, is inflated here with ISA-L's inflater, about twice as fast.
#ifndef BRENVIK_PREP_READAHEAD_H
#define BRENVIK_PREP_READAHEAD_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <htslib/bgzf.h>

class ReadAhead {
public:
    // Starts reading; `in` stays the thread's until destruction.  `gzip`:
    // `in` is a plain gzip file (of one or more members), not BGZF.
    ReadAhead(BGZF* in, bool gzip);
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
    bool readBlocks(std::vector<char>& text, bool& end);  // BGZF, through htslib
    bool inflate(std::vector<char>& text, bool& end);     // plain gzip

    struct Inflater;  // ISA-L's state and the compressed bytes in hand

    BGZF* in_;
    std::unique_ptr<Inflater> inflater_;  // null for BGZF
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
