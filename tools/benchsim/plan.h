// The layout of a benchmark data set: planted enriched regions of known
// strength, the artefacts a caller must not report, and the background depth
// that the ChIP sample and its control share.
#ifndef BRENVIK_BENCHSIM_PLAN_H
#define BRENVIK_BENCHSIM_PLAN_H

#include <cstdint>
#include <string>
#include <vector>

#include "random.h"

struct Contig {
    std::string name;
    int64_t length;
};

// Sharp and broad are planted in the ChIP only; gains and bumps raise the
// depth of both samples alike; pileups are identical ChIP reads at one place.
enum class Kind { Sharp, Broad, Gain, Bump, Pileup };
const char* kindName(Kind kind);

// A stretch of a histone domain with its own enrichment: a hole (none), a
// patch of the domain's fold give or take, or a sharp peak inside it.
struct Patch {
    int64_t start, end;
    double extra;        // fragments per kb of mean background, per kb
    double spread;       // a sharp peak's sd of fragment midpoints; 0: even over the patch
    int64_t fragments;
};

struct Feature {
    int contig;
    int64_t start, end;  // the truth interval
    Kind kind;
    double strength;     // planted: fragments per kb of mean background; gain, bump: depth factor; pileup: copies
    int third;           // planted: 1 (weakest) to 3 by strength within its kind; artefacts: 0
    int64_t centre;      // sharp: where its fragments centre; others: the middle
    double spread;       // sharp: standard deviation of its fragments' midpoints
    int64_t fragments;   // planted fragments, or a pileup's copies
    std::vector<Patch> patches;  // histone domains: their parts (strength is then the domain's fold)
};

// A stretch of even background depth, relative to the genome's mean.
struct Stretch {
    int contig;
    int64_t start, end;
    double depth;
};

struct BenchSettings {
    uint64_t seed = 1;
    std::vector<Contig> contigs;
    int64_t chip_reads = 2000000;     // reads, or fragments when paired
    int64_t control_reads = 2000000;
    int read_length = 100;
    double fragment_mean = 250, fragment_sd = 25;
    // Planted strengths are drawn from this fraction upwards of their range's
    // log scale: 0 spans it all; 2/3 keeps the strongest third, for runs about
    // where calls land rather than how weak a signal is still found.
    double strength_floor = 0.0;
    // Features per Mb of genome.
    double sharp_per_mb = 6.5, broad_per_mb = 1.6, gains_per_mb = 0.1, bumps_per_mb = 0.5, pileups_per_mb = 0.33;
    // Pairs of sharp regions side by side (their truth intervals touch, the
    // centres a fragment length or two apart), per Mb: can a caller tell them apart?
    double close_pairs_per_mb = 0;
    // ATAC: fragment lengths from the nucleosomal ladder (free DNA, one, two,
    // three nucleosomes) instead of fragment_mean and fragment_sd.
    bool ladder = false;
    // CUT&Tag: planted strengths this many times their range (so the
    // background is sparse beside them), and a share of the ChIP fragments
    // copied one to three more times.
    double signal_boost = 1, duplicate_share = 0;
    // Histone marks instead of factor peaks: domains of 1-100 kb at fold
    // 1.3-4 over the mean background, patchy inside (holes, parts of other
    // folds, now and then a sharp peak), and no peaks outside them.
    bool histone = false;
};

struct Plan {
    std::vector<Feature> features;    // by contig, then start
    std::vector<Stretch> background;  // by contig, then start; tiles every contig
    int64_t chip_background = 0;      // ChIP fragments drawn from the background
};

// Throws std::runtime_error when the settings cannot hold the features.
Plan planData(const BenchSettings& settings, Random& random);

#endif
