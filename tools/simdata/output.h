// The files of a synthetic data set.
#ifndef BRENVIK_SIMDATA_OUTPUT_H
#define BRENVIK_SIMDATA_OUTPUT_H

#include <string>

#include "simulate.h"

// DIR/chip.bed.gz and DIR/control.bed.gz (BED6, gzipped), DIR/truth.bed (the
// planted regions) and DIR/genome.chrom.sizes; DIR is created when missing.
// Throws std::runtime_error naming a file that cannot be written.
void writeSimData(const std::string& dir, const SimSettings& settings, const SimData& data);

#endif
