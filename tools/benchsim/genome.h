// The genome of a benchmark data set: from a sizes file, or a draft assembly
// of many scaffolds made up from the seed.
#ifndef BRENVIK_BENCHSIM_GENOME_H
#define BRENVIK_BENCHSIM_GENOME_H

#include <string>
#include <vector>

#include "plan.h"

// "name<TAB or space>length" lines; throws naming the file and line.
std::vector<Contig> readSizes(const std::string& path);

// scaffold_1 .. scaffold_N, of 5 to 500 kb.
std::vector<Contig> draftAssembly(int count, Random& random);

void writeSizes(const std::string& path, const std::vector<Contig>& contigs);

#endif
