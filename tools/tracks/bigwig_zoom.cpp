/*
 * Sums runs into windows and packs the finished records into compressed blocks. A record fills up
 * in current_, moves to pending_ when close() ends it, and pack() turns a full or last batch into
 * a piece of blocks_ with its entry. open_ is true only while current_ holds a record not yet
 * closed.
 */
#include "bigwig_zoom.h"

#include <algorithm>

void ZoomLevel::add(uint32_t contig, const TrackRun& run)
{
    for (uint32_t at = run.start; at < run.end;) {
        // A run is split where it outgrows its window: with reduction 100, run 50-280 becomes
        // records 50-150, 150-250 and 250-280.
        if (open_ && at - current_.start >= reduction_) close();
        if (!open_) {
            current_ = Record{contig, at, at, 0, run.value, run.value, 0, 0};
            open_ = true;
        }
        // Without the min, start + reduction_ could wrap round near UINT32_MAX.
        const uint32_t window_end = current_.start + std::min(reduction_, UINT32_MAX - current_.start);
        const uint32_t end = std::min(run.end, window_end), bases = end - at;
        current_.end = end;
        current_.bases += bases;
        current_.least = std::min(current_.least, run.value);
        current_.most = std::max(current_.most, run.value);
        current_.sum += double(run.value) * bases;
        current_.squares += double(run.value) * run.value * bases;
        at = end;
    }
}

void ZoomLevel::endContig()
{
    if (open_) close();
}

void ZoomLevel::finish()
{
    endContig();
    pack();
}

void ZoomLevel::close()
{
    open_ = false;
    pending_.push_back(current_);
    records_++;
    if (pending_.size() == bigwig::ITEMS_PER_BLOCK) pack();
}

void ZoomLevel::pack()
{
    if (pending_.empty()) return;
    bigwig::Bytes raw;
    for (const Record& r : pending_) {
        raw.put(r.contig).put(r.start).put(r.end).put(r.bases).put(r.least).put(r.most);
        raw.put(static_cast<float>(r.sum)).put(static_cast<float>(r.squares));
    }
    std::string packed = bigwig::compress(raw.s);
    entries_.push_back({pending_.front().contig, pending_.front().start, pending_.back().contig, pending_.back().end,
                        blocks_.size(), packed.size()});
    blocks_ += packed;
    pending_.clear();
}
