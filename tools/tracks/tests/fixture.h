// A small genome with reads whose coverage, counted base by base, is what the
// track tests write and read back: a contig without reads, reads on a contig's
// first and last bases, piles of several depths, and runs of equal value that
// touch.
#ifndef BRENVIK_TRACKS_TEST_FIXTURE_H
#define BRENVIK_TRACKS_TEST_FIXTURE_H

#include "tracks.h"

#include <string>
#include <vector>

struct FixtureRead {
    size_t contig;
    uint32_t start, end;  // 0-based, half-open
};

std::vector<TrackContig> fixtureContigs();
std::vector<FixtureRead> fixtureReads();

// Per contig, per base: the reads covering it, times scale.
std::vector<std::vector<float>> countCoverage(const std::vector<TrackContig>& contigs,
                                              const std::vector<FixtureRead>& reads, float scale);

// The runs of constant value of one contig's bases, zeros included.
std::vector<TrackRun> runsOf(const std::vector<float>& values);

// Writes the coverage of the fixture, times scale, to PATH.
void writeFixtureTrack(const std::string& path, TrackFormat format, float scale);

#endif
