// A file given as both ChIP and control, found by what it is rather than by
// its name (./a.bam and a.bam, a link to it).
#ifndef BRENVIK_CALL_SHARED_INPUT_H
#define BRENVIK_CALL_SHARED_INPUT_H

#include <string>
#include <vector>

// The first ChIP file that is also a control file, "" when none.  Throws
// CallError when it is a pipe, which can be read only once: refused before
// any work rather than once the ChIP has been read.
std::string sharedInput(const std::vector<std::string>& chip, const std::vector<std::string>& control);

#endif
