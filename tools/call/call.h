// `brenvik call`: reads in, calibrated peaks and their files out.
#ifndef BRENVIK_CALL_CALL_H
#define BRENVIK_CALL_CALL_H

#include <string>

#include "options.h"
#include "progress.h"

// Throws CallError; `command_line` is recorded in the results' header.
void runCall(const CallOptions& options, const std::string& command_line, Progress& progress);

#endif
