// The reads of one input file as its reader handed them to ReadFiles, held in
// memory: a replicate analysis prepares the same files many times (each
// replicate, the pooled reads, the seeded halves), and replaying what one
// reading found gives every later preparation the same reads, in the same
// order, without reading or parsing the file again.
#ifndef BRENVIK_PREP_READ_RECORD_H
#define BRENVIK_PREP_READ_RECORD_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "alignments.h"
#include "readfiles.h"

class ReadRecord {
public:
    void read(int contig, int64_t pos, int64_t span, bool reverse);
    void fragment(int contig, int64_t start, int64_t length);
    void drop(Drop reason) { dropped_[reason]++; }
    void dropOutside(std::string_view contig_name);
    // Hands `files` what the reader handed the recording files: reads and
    // fragments in their order, drops counted as they were.
    void replay(ReadFiles& files) const;
    AlignmentSummary layout;  // the reader's summary of the file

private:
    // 16 bytes a read: `span` below 0 is a reverse read of ~span bases; a
    // negative `contig` marks a read whose span needs 64 bits, kept in `wide_`.
    struct Entry {
        int64_t pos;
        int32_t contig, span;
    };
    struct Wide {
        int contig;
        int64_t pos, span;
        bool reverse;
    };
    void replayEntry(const Entry& e, ReadFiles& files) const;
    void add(int contig, int64_t pos, int64_t span, bool reverse);

    std::vector<Entry> entries_;
    std::vector<Wide> wide_;
    bool fragments_ = false;  // a file gives single reads or fragments of pairs, never both
    int64_t dropped_[N_DROPS] = {};
    std::map<std::string, int64_t, std::less<>> outside_;
};

// The records of the files read so far, by a key naming the file and what
// its reading depended on; shared by preparations that
// may run side by side.
class ReadRecords {
public:
    // The finished record of `key`, or null when none is.
    const ReadRecord* find(const std::string& key) const;
    // A new record, to be filled by one reading of a file.
    ReadRecord* start();
    // Its reading went through: later preparations asking for `key` replay it.
    void finish(const std::string& key, const ReadRecord* record);

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<ReadRecord>> started_;  // a failed reading's too, until the end
    std::map<std::string, const ReadRecord*> finished_;
};

#endif
