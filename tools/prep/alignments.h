// SAM, BAM and CRAM input through htslib, which tells the formats apart.
#ifndef BRENVIK_PREP_ALIGNMENTS_H
#define BRENVIK_PREP_ALIGNMENTS_H

#include <string>

#include "genome.h"
#include "readfiles.h"

// Whether htslib sees a SAM, BAM or CRAM file at `path` (false for text such
// as BED).  Throws when the file cannot be opened.
bool isAlignmentFile(const std::string& path);

// Every contig of the file's header, in its order.
Genome genomeFromHeader(const std::string& path);

// Every record into `files`: unmapped, secondary, supplementary and failed
// reads, reads below `min_mapq` and reads on contigs `genome` lacks are
// dropped and counted.  Throws naming the file and record when the file is not
// sorted by coordinate, is truncated or cannot be decoded, and naming the
// contig when its length in the header differs from the one in `genome`.
void readAlignments(const std::string& path, const Genome& genome, int min_mapq, int threads, ReadFiles& files);

#endif
