// The reads of one input file as its reader handed them to ReadFiles, held in
// memory: a replicate analysis prepares the same files many times (each
// replicate, the pooled reads, the seeded halves), and replaying what one
// reading found gives every later preparation the same reads, in the same
// order, without reading or parsing the file again.
#ifndef BRENVIK_PREP_READ_RECORD_H
#define BRENVIK_PREP_READ_RECORD_H

#include <cstdint>
#include <map>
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

#endif
