// One zoom level of a bigWig: the runs summed over windows of `reduction`
// bases (bases covered, least, most, sum and sum of squares), so a browser
// draws a whole chromosome from a few thousand records.  The level's blocks
// wait compressed in memory, since they follow all the data in the file.
#ifndef BRENVIK_BIGWIG_ZOOM_H
#define BRENVIK_BIGWIG_ZOOM_H

#include <cstdint>
#include <string>
#include <vector>

#include "bigwig_format.h"

class ZoomLevel {
public:
    explicit ZoomLevel(uint32_t reduction) : reduction_(reduction) {}

    // Runs of one contig in order; then endContig() before the next contig.
    // A block may hold the records of several contigs.
    void add(uint32_t contig, const TrackRun& run);
    void endContig();
    void finish();  // packs the last records

    uint32_t reduction() const { return reduction_; }
    uint64_t records() const { return records_; }
    // The compressed blocks, entries' offsets counted from their start; call
    // finish() first.
    const std::string& blocks() const { return blocks_; }
    const std::vector<bigwig::BlockEntry>& entries() const { return entries_; }

private:
    struct Record {
        uint32_t contig = 0, start = 0, end = 0, bases = 0;
        float least = 0, most = 0;
        double sum = 0, squares = 0;
    };
    void close();
    void pack();

    uint32_t reduction_;
    bool open_ = false;
    Record current_;
    std::vector<Record> pending_;
    uint64_t records_ = 0;
    std::string blocks_;
    std::vector<bigwig::BlockEntry> entries_;
};

#endif
