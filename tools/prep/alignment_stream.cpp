/*
 * Reduces htslib records to small entries, a batch at a time, and hands them out one by one.
 * next() takes entries from the current batch and calls nextBatch() when they run out, which gets
 * a batch from the pipe, whose thread runs fill(), or runs fill() itself for SAM. An entry holds
 * an offset into its batch's name buffer, so the name views made from it last no longer than the
 * batch.
 */
#include "alignment_stream.h"

#include <new>

namespace {

constexpr size_t BATCH = 4096;  // records: the threads meet once per batch

}  // namespace

AlignmentStream::AlignmentStream(htsFile* fp, sam_hdr_t* header) : fp_(fp), header_(header), record_(bam_init1())
{
    if (record_ == nullptr) throw std::bad_alloc();
    if (hts_get_format(fp)->format != sam) pipe_ = std::make_unique<BatchPipe<Batch>>([this](Batch& b) { return fill(b); });
}

AlignmentStream::~AlignmentStream()
{
    pipe_.reset();  // the thread is done with the record and the file
    bam_destroy1(record_);
}

bool AlignmentStream::fill(Batch& batch)
{
    batch.entries.clear();
    batch.names.clear();
    batch.status = 0;
    while (batch.entries.size() < BATCH) {
        int r = sam_read1(fp_, header_, record_);
        if (r < 0) {
            batch.status = r;
            return false;
        }
        const bam1_core_t& c = record_->core;
        int64_t span = c.n_cigar > 0 ? bam_cigar2rlen(static_cast<int>(c.n_cigar), bam_get_cigar(record_))
                                     : (c.l_qseq > 0 ? c.l_qseq : 1);
        if (span <= 0) span = 1;  // a CIGAR of insertions and clips only
        const char* name = bam_get_qname(record_);
        // l_qname counts the closing NUL and the padding NULs: "read1" stored in 8 bytes has 2 of
        // padding, and 8 - 2 - 1 = 5.
        const uint32_t name_size = c.l_qname > c.l_extranul ? c.l_qname - c.l_extranul - 1 : 0;
        batch.entries.push_back(Batch::Entry{c.tid, c.mtid, c.pos, c.mpos, span,
                                             static_cast<uint32_t>(batch.names.size()), name_size, c.flag, c.qual});
        batch.names.append(name, name_size);
    }
    return true;
}

bool AlignmentStream::nextBatch()
{
    if (status_ != 0) return false;
    // A batch with a status still holds the records decoded before the end or the error, so the
    // status counts only once those are handed out.
    if (batch_ != nullptr && batch_->status != 0) {
        status_ = batch_->status;
        return false;
    }
    if (pipe_ != nullptr) {
        batch_ = pipe_->next();
        if (batch_ == nullptr) {  // cannot happen: the last batch holds the end's status
            status_ = -1;
            return false;
        }
    } else {
        fill(own_);
        batch_ = &own_;
    }
    at_ = 0;
    return true;
}

bool AlignmentStream::next(Alignment& a)
{
    while (batch_ == nullptr || at_ == batch_->entries.size())
        if (!nextBatch()) return false;
    const Batch::Entry& e = batch_->entries[at_++];
    a = Alignment{e.tid, e.mate_tid, e.pos, e.mate_pos, e.span, e.flag, e.mapq,
                  std::string_view(batch_->names.data() + e.name_at, e.name_size)};
    return true;
}
