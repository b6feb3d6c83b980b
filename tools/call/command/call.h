// `brenvik call`: reads in, calibrated peaks and their files out.
#ifndef BRENVIK_CALL_CALL_H
#define BRENVIK_CALL_CALL_H

#include <string>
#include <vector>

#include "options.h"
#include "progress.h"

// The file names a call named NAME may leave in its directory, as the part
// after NAME (with --replicates also NAME_repN_relaxed.narrowPeak).
std::vector<std::string> callFileSuffixes();

// Throws CallError; `command_line` is recorded in the results' header.
void runCall(const CallOptions& options, const std::string& command_line, Progress& progress);

#endif
