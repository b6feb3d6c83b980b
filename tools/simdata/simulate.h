// A small synthetic ChIP-seq data set: a genome of a few chromosomes, enriched
// regions planted at known places, and the reads of a ChIP sample and of its
// control over a background that both share.
#ifndef BRENVIK_SIMDATA_SIMULATE_H
#define BRENVIK_SIMDATA_SIMULATE_H

#include <cstdint>
#include <string>
#include <vector>

struct SimChrom {
    std::string name;
    int64_t size;
};

struct SimSettings {
    uint64_t seed = 1;
    std::vector<SimChrom> chroms = {{"chr1", 5000000}, {"chr2", 3500000}, {"chr3", 2000000}};
    int64_t background_reads = 70000;   // per sample, spread over the genome by length
    int64_t peak_spacing = 150000;      // one planted region per this many bases, on average
    int fragment_length = 200;          // mean; each fragment varies around it
};

struct SimRead {
    int chrom;  // index into the settings' chromosomes
    int64_t start, end;
    bool reverse;
};

struct SimPeak {
    int chrom;
    int64_t start, end;  // where the planted fragments raise the coverage
    int fragments;
};

struct SimData {
    std::vector<SimRead> chip, control;  // sorted by chromosome, then start
    std::vector<SimPeak> peaks;          // sorted the same way
};

// The same settings give the same data on every platform: the generator and
// every distribution are written out here rather than left to the library.
SimData simulate(const SimSettings& settings);

#endif
