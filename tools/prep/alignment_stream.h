// The records of an open alignment file, reduced to what the reader looks
// at.  BAM and CRAM records are decoded on a thread of their own, in
// batches, while the reading thread handles the ones before them; SAM is
// decoded by the reading thread, as htslib may add to its header on the way.
#ifndef BRENVIK_PREP_ALIGNMENT_STREAM_H
#define BRENVIK_PREP_ALIGNMENT_STREAM_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <htslib/sam.h>

#include "batch_pipe.h"

struct Alignment {
    int32_t tid, mate_tid;
    int64_t pos, mate_pos;  // 0-based
    int64_t span;           // reference bases covered, at least 1
    uint16_t flag;
    uint8_t mapq;
    std::string_view name;  // valid until the next record
};

class AlignmentStream {
public:
    // Reads `fp` from its first record on; `header` is its header.
    AlignmentStream(htsFile* fp, sam_hdr_t* header);
    ~AlignmentStream();
    AlignmentStream(const AlignmentStream&) = delete;
    AlignmentStream& operator=(const AlignmentStream&) = delete;

    // False at the end or at a record that cannot be decoded; failed() tells.
    bool next(Alignment& a);
    bool failed() const { return status_ < -1; }

    struct Batch {
        struct Entry {
            int32_t tid, mate_tid;
            int64_t pos, mate_pos, span;
            uint32_t name_at, name_size;
            uint16_t flag;
            uint8_t mapq;
        };
        std::vector<Entry> entries;
        std::string names;
        int status = 0;  // sam_read1's result that ended the batch; 0: full
    };

private:
    bool fill(Batch& batch);
    bool nextBatch();

    htsFile* fp_;
    sam_hdr_t* header_;
    bam1_t* record_;
    std::unique_ptr<BatchPipe<Batch>> pipe_;  // null: decoded here
    Batch own_;                                // the batch decoded here
    const Batch* batch_ = nullptr;
    size_t at_ = 0;
    int status_ = 0;
};

#endif
