// Every failure of the preparation is a PrepError carrying the message the user
// sees; the tool catches it once, removes its unfinished output and exits 1.
#ifndef BRENVIK_PREP_FAILURE_H
#define BRENVIK_PREP_FAILURE_H

#include <stdexcept>
#include <string>

struct PrepError : std::runtime_error {
    explicit PrepError(const std::string& message) : std::runtime_error(message) {}
};

#endif
