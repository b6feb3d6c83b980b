// The files of a benchmark data set.
#ifndef BRENVIK_BENCHSIM_OUTPUT_H
#define BRENVIK_BENCHSIM_OUTPUT_H

#include <string>
#include <vector>

#include "plan.h"
#include "sample.h"

// One BED6 line per fragment: its read of settings.read_length bases from the
// fragment's 5' end on its strand, sorted by contig (in genome order) and start.
void writeReadsBed(const std::string& path, const BenchSettings& settings, std::vector<Fragment> fragments);

// Both mates of every fragment as a properly paired, coordinate-sorted BAM.
void writeReadsBam(const std::string& path, const BenchSettings& settings, const std::vector<Fragment>& fragments);

// A header line, then one line per feature:
// chrom start end kind strength third centre fragments.
void writeTruth(const std::string& path, const BenchSettings& settings, const Plan& plan);

#endif
