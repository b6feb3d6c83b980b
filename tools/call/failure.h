// Every failure of a call is a CallError carrying the message the user sees;
// the command catches it once, cleans up its output directory and exits 1.
#ifndef BRENVIK_CALL_FAILURE_H
#define BRENVIK_CALL_FAILURE_H

#include <stdexcept>
#include <string>

struct CallError : std::runtime_error {
    explicit CallError(const std::string& message) : std::runtime_error(message) {}
};

#endif
