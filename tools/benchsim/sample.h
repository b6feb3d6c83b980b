// The fragments of the two samples drawn from a plan.
#ifndef BRENVIK_BENCHSIM_SAMPLE_H
#define BRENVIK_BENCHSIM_SAMPLE_H

#include <cstdint>
#include <vector>

#include "plan.h"

struct Fragment {
    int contig;
    int64_t start, end;
    bool reverse;  // the strand of the end that is read (the first mate when paired)
};

// ChIP: the plan's background, its planted fragments and its pileups, exactly
// settings.chip_reads of them.  Unsorted.
std::vector<Fragment> drawChip(const BenchSettings& settings, const Plan& plan, Random& random);

// Control: settings.control_reads fragments of the same background.
std::vector<Fragment> drawControl(const BenchSettings& settings, const Plan& plan, Random& random);

#endif
