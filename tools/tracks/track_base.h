// What both track formats share: the checks of what the caller hands over and
// the tidying of runs (zeros dropped, equal neighbours joined), so each format
// only writes runs it can trust.
#ifndef BRENVIK_TRACK_BASE_H
#define BRENVIK_TRACK_BASE_H

#include "tracks.h"

class TrackBase : public TrackWriter {
public:
    void add(size_t index, const std::vector<TrackRun>& runs) final;
    void close() final;

protected:
    TrackBase(const std::string& path, const std::vector<TrackContig>& contigs);
    // Runs of one contig, nonzero, sorted, disjoint, never two equal neighbours.
    virtual void write(size_t index, const std::vector<TrackRun>& runs) = 0;
    virtual void finish() = 0;  // completes the file, once
    [[noreturn]] void fail(const std::string& what) const;

    const std::string path_;
    const std::vector<TrackContig> contigs_;

private:
    bool closed_ = false;
    size_t next_ = 0;  // lowest contig index still open to add()
    std::vector<TrackRun> tidy_;
};

std::unique_ptr<TrackWriter> openBigWig(const std::string& path, const std::vector<TrackContig>& contigs);
std::unique_ptr<TrackWriter> openBedGraphGz(const std::string& path, const std::vector<TrackContig>& contigs);

#endif
