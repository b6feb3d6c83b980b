// Every failure a user should read is a Failure carrying the message they
// see; the tool catches it once, removes its unfinished output and exits 1.
// The preparation throws it as PrepError and the call as CallError: one type,
// so what the preparation throws inside a call passes through unchanged.
#ifndef BRENVIK_COMMON_FAILURE_H
#define BRENVIK_COMMON_FAILURE_H

#include <stdexcept>
#include <string>

struct Failure : std::runtime_error {
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};
using PrepError = Failure;
using CallError = Failure;

#endif
