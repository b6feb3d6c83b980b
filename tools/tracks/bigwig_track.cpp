// bigWig written here, every write checked: the header and the contig tree,
// each contig's runs in compressed blocks as they come, then the block index
// and the zoom levels, the header's offsets filled in last.  (libBigWig's
// writer does not check its writes and reads its unwritten blocks back to
// build the zoom levels, so a disk that fills under it crashed or hung it.)
#include "track_base.h"

#include <algorithm>
#include <cstdio>

#include "bigwig_format.h"
#include "bigwig_zoom.h"
#include "checked_file.h"

namespace {

using namespace bigwig;

// The finest zoom level sums about ten runs per record, each coarser level
// four times more bases, up to one record per contig.  The runs' mean length
// is taken from the first SAMPLE_RUNS runs (or all, when fewer), which wait
// in memory until then.
constexpr uint32_t RUNS_PER_RECORD = 10, LEVEL_FACTOR = 4;
constexpr size_t MOST_ZOOM_LEVELS = 10;
constexpr size_t SAMPLE_RUNS = 1 << 17;
constexpr uint8_t BEDGRAPH_BLOCK = 1;       // a block of runs (start, end, value)

class BigWigTrack final : public TrackBase {
public:
    BigWigTrack(const std::string& path, const std::vector<TrackContig>& contigs)
        : TrackBase(path, contigs), file_(path)
    {
        for (const TrackContig& c : contigs_) longest_ = std::max(longest_, c.length);
        file_.append(std::string(HEADER_BYTES + MOST_ZOOM_LEVELS * ZOOM_HEADER_BYTES + SUMMARY_BYTES, '\0'));
        name_tree_ = file_.size();
        file_.append(nameTree(contigs_, name_tree_));
        data_ = file_.size();
        file_.append(std::string(8, '\0'));  // the number of blocks, known at the end
    }

    ~BigWigTrack() override
    {
        if (!finished_) std::remove(path_.c_str());  // nothing unfinished looks like a track
    }

private:
    void write(size_t index, const std::vector<TrackRun>& runs) override
    {
        const uint32_t contig = static_cast<uint32_t>(index);
        for (size_t first = 0; first < runs.size(); first += ITEMS_PER_BLOCK) {
            const size_t last = std::min(runs.size(), first + ITEMS_PER_BLOCK);
            Bytes raw;
            raw.put(contig).put(runs[first].start).put(runs[last - 1].end).put<uint32_t>(0).put<uint32_t>(0);
            raw.put(BEDGRAPH_BLOCK).put<uint8_t>(0).put(static_cast<uint16_t>(last - first));
            for (size_t i = first; i < last; i++) {
                const TrackRun& run = runs[i];
                raw.put(run.start).put(run.end).put(run.value);
                summarise(contig, run);
            }
            std::string packed = compress(raw.s);
            blocks_.push_back({contig, runs[first].start, contig, runs[last - 1].end, file_.size(), packed.size()});
            file_.append(packed);
        }
        for (ZoomLevel& level : levels_) level.endContig();
    }

    void chooseZoomLevels()
    {
        const uint64_t mean = covered_ / std::max<size_t>(1, sample_.size());
        for (uint64_t r = std::max<uint64_t>(1, mean) * RUNS_PER_RECORD; levels_.size() < MOST_ZOOM_LEVELS && r <= UINT32_MAX;
             r *= LEVEL_FACTOR) {
            levels_.emplace_back(static_cast<uint32_t>(r));
            if (r >= static_cast<uint64_t>(longest_)) break;  // one record per contig: no coarser level helps
        }
        for (size_t i = 0; i < sample_.size(); i++) {
            if (i > 0 && sample_[i].first != sample_[i - 1].first)
                for (ZoomLevel& level : levels_) level.endContig();
            for (ZoomLevel& level : levels_) level.add(sample_[i].first, sample_[i].second);
        }
        sample_.clear();
        sample_.shrink_to_fit();
    }

    void summarise(uint32_t contig, const TrackRun& run)
    {
        const double bases = run.end - run.start, v = run.value;
        if (covered_ == 0) least_ = most_ = v;
        covered_ += run.end - run.start;
        least_ = std::min(least_, v);
        most_ = std::max(most_, v);
        sum_ += v * bases;
        squares_ += v * v * bases;
        if (!levels_.empty()) {
            for (ZoomLevel& level : levels_) level.add(contig, run);
            return;
        }
        sample_.push_back({contig, run});
        if (sample_.size() == SAMPLE_RUNS) chooseZoomLevels();
    }

    void finish() override
    {
        if (levels_.empty() && covered_ > 0) {  // an empty track has nothing to summarise
            chooseZoomLevels();
            for (ZoomLevel& level : levels_) level.endContig();
        }
        for (ZoomLevel& level : levels_) level.finish();
        const uint64_t index = file_.size();
        file_.append(blockTree(blocks_, index, index));
        const size_t zooms = levels_.size();
        Bytes header;
        header.put(MAGIC).put<uint16_t>(4).put(static_cast<uint16_t>(zooms)).put(name_tree_).put(data_).put(index);
        header.put<uint16_t>(0).put<uint16_t>(0).put<uint64_t>(0);  // no extra fields, no autoSql
        header.put(HEADER_BYTES + MOST_ZOOM_LEVELS * ZOOM_HEADER_BYTES).put(LARGEST_BLOCK).put<uint64_t>(0);
        for (size_t i = 0; i < zooms; i++) {
            const ZoomLevel& level = levels_[i];
            const uint64_t records_at = file_.size();
            file_.append(Bytes().put(static_cast<uint32_t>(level.records())).s);
            const uint64_t blocks_at = file_.size();
            file_.append(level.blocks());
            std::vector<BlockEntry> entries = level.entries();
            for (BlockEntry& e : entries) e.offset += blocks_at;
            const uint64_t tree_at = file_.size();
            file_.append(blockTree(entries, tree_at, tree_at));
            header.put(level.reduction()).put<uint32_t>(0).put(records_at).put(tree_at);
        }
        header.s.resize(HEADER_BYTES + MOST_ZOOM_LEVELS * ZOOM_HEADER_BYTES, '\0');
        header.put(covered_).put(least_).put(most_).put(sum_).put(squares_);
        file_.append(Bytes().put(MAGIC).s);
        file_.overwrite(0, header.s);
        file_.overwrite(data_, Bytes().put<uint64_t>(blocks_.size()).s);
        file_.close();
        finished_ = true;
    }

    CheckedFile file_;
    int64_t longest_ = 0;
    std::vector<ZoomLevel> levels_;  // empty until chosen
    std::vector<std::pair<uint32_t, TrackRun>> sample_;  // contig and run, until the levels are chosen
    uint64_t name_tree_ = 0, data_ = 0;
    std::vector<BlockEntry> blocks_;
    uint64_t covered_ = 0;
    double least_ = 0, most_ = 0, sum_ = 0, squares_ = 0;
    bool finished_ = false;
};

}  // namespace

std::unique_ptr<TrackWriter> openBigWig(const std::string& path, const std::vector<TrackContig>& contigs)
{
    return std::make_unique<BigWigTrack>(path, contigs);
}
