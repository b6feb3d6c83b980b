// Coverage tracks a genome browser opens: bigWig (with zoom levels, so a whole
// chromosome draws from a summary rather than every base) or gzipped bedGraph.
// The caller hands over each contig's runs of constant value in genome order,
// one contig at a time, so a genome's track never has to be held at once.
#ifndef BRENVIK_TRACKS_H
#define BRENVIK_TRACKS_H

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct TrackError : std::runtime_error {
    explicit TrackError(const std::string& message) : std::runtime_error(message) {}
};

enum class TrackFormat { BigWig, BedGraphGz };

struct TrackContig {
    std::string name;
    int64_t length = 0;
};

// Bases [start, end) (0-based, half-open) all hold value.  Runs of zero may be
// left out; they are never written.
struct TrackRun {
    uint32_t start = 0, end = 0;
    float value = 0;
};

class TrackWriter {
public:
    // Creates PATH and records every contig of the table, in its order, so a
    // browser shows contigs without coverage too.  Throws TrackError naming PATH.
    static std::unique_ptr<TrackWriter> open(const std::string& path, TrackFormat format,
                                             const std::vector<TrackContig>& contigs);
    virtual ~TrackWriter() = default;  // an unclosed track's file is removed

    // The runs of the contig at INDEX of the table: indices ascending, each at
    // most once; runs sorted, disjoint, inside the contig, values finite.
    // Contigs never added have no coverage.
    virtual void add(size_t index, const std::vector<TrackRun>& runs) = 0;
    // Completes the file; a failed write (a full disk) throws naming PATH.
    virtual void close() = 0;
};

#endif
