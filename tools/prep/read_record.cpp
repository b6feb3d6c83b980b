/*
 * Records the reads of a file in the order they come and plays them back into a ReadFiles. Dropped
 * reads are kept as counts, so a replay gives them after all the kept ones. ReadRecords owns the
 * records: start hands one out to be filled, and find sees it only after finish.
 */
#include "read_record.h"
#include "read_records.h"

#include <climits>

void ReadRecord::add(int contig, int64_t pos, int64_t span, bool reverse)
{
    if (span >= 0 && span < INT32_MAX) {
        // The complement marks a reverse read even at span 0: 0 becomes -1, and 100 becomes -101.
        entries_.push_back({pos, contig, reverse ? ~static_cast<int32_t>(span) : static_cast<int32_t>(span)});
        return;
    }
    // Contig -1 marks an entry whose pos is an index into wide_, so real contigs must not be
    // negative.
    entries_.push_back({static_cast<int64_t>(wide_.size()), -1, 0});
    wide_.push_back({contig, pos, span, reverse});
}

void ReadRecord::read(int contig, int64_t pos, int64_t span, bool reverse) { add(contig, pos, span, reverse); }

void ReadRecord::fragment(int contig, int64_t start, int64_t length)
{
    // Holds for the whole record: reads and fragments must not be mixed in one.
    fragments_ = true;
    add(contig, start, length, false);
}

void ReadRecord::dropOutside(std::string_view contig_name)
{
    auto it = outside_.find(contig_name);
    if (it == outside_.end()) it = outside_.emplace(std::string(contig_name), 0).first;
    it->second++;
}

void ReadRecord::replayEntry(const Entry& e, ReadFiles& files) const
{
    int contig = e.contig;
    int64_t pos = e.pos, span = e.span < 0 ? ~e.span : e.span;
    bool reverse = e.span < 0;
    if (contig < 0) {
        const Wide& w = wide_[static_cast<size_t>(e.pos)];
        contig = w.contig, pos = w.pos, span = w.span, reverse = w.reverse;
    }
    if (fragments_) files.addFragment(contig, pos, span);
    else files.add(contig, pos, span, reverse);
}

void ReadRecord::replay(ReadFiles& files) const
{
    for (const Entry& e : entries_) replayEntry(e, files);
    for (int d = 0; d < N_DROPS; d++)
        for (int64_t n = 0; n < dropped_[d]; n++) files.drop(static_cast<Drop>(d));
    for (const auto& [name, n] : outside_)
        for (int64_t k = 0; k < n; k++) files.dropOutside(name);
}

ReadRecords::ReadRecords() = default;
ReadRecords::~ReadRecords() = default;

const ReadRecord* ReadRecords::find(const std::string& key) const
{
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = finished_.find(key);
    return it == finished_.end() ? nullptr : it->second;
}

ReadRecord* ReadRecords::start()
{
    std::lock_guard<std::mutex> hold(mutex_);
    // Held by pointer, so a record stays in place while the list grows.
    started_.push_back(std::make_unique<ReadRecord>());
    return started_.back().get();
}

void ReadRecords::finish(const std::string& key, const ReadRecord* record)
{
    std::lock_guard<std::mutex> hold(mutex_);
    finished_.emplace(key, record);
}
