// SAM, BAM and CRAM input through htslib, which tells the formats apart.
#ifndef BRENVIK_PREP_ALIGNMENTS_H
#define BRENVIK_PREP_ALIGNMENTS_H

#include <string>

#include "decode_pool.h"
#include "genome.h"
#include "pairs.h"
#include "readfiles.h"

// Whether htslib sees a SAM, BAM or CRAM file at `path` (false for text such
// as BED).  Throws when the file cannot be opened.
bool isAlignmentFile(const std::string& path);

// Every contig of the file's header, in its order.
Genome genomeFromHeader(const std::string& path);

// Single-end reads, or fragments of properly paired mates; AUTO takes pairs
// when most of the first PAIRING_SAMPLE records are flagged paired.
enum class Pairing { AUTO, SINGLE, PAIRED };
constexpr size_t PAIRING_SAMPLE = 1000;

// The layout --format asks for: pairs for "bampe", found for "auto".
Pairing pairingFor(const std::string& format);

struct AlignmentSummary {
    bool paired = false;
    // With pairs: the fragments made, their median length, and the
    // alignments that made none, by reason (each alignment counted once).
    int64_t fragments = 0, median_fragment_length = 0;
    int64_t dropped[N_PAIR_DROPS] = {};
    int64_t duplicate_fragments = 0;  // copies beyond the cap, not made
};

// Every record into `files`: unmapped, secondary, supplementary and failed
// reads, reads below `min_mapq` and reads on contigs `genome` lacks are
// dropped and counted.  With pairs, the mates that pass make one fragment
// each (ReadFiles::addFragment); a mate whose partner is dropped makes none.
// Throws naming the file and record when the file is not sorted by
// coordinate, is truncated or cannot be decoded, and naming the contig when
// its length in the header differs from the one in `genome`.  `pool`
// decompresses the file (null: the reading thread does).  `fragment_copies`
// caps the copies of one fragment (PairMatcher; 0: all made).
AlignmentSummary readAlignments(const std::string& path, const Genome& genome, int min_mapq, const DecodePool* pool,
                                ReadFiles& files, Pairing pairing = Pairing::SINGLE, int fragment_copies = 0);

#endif
