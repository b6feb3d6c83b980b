// The preparation's warnings, held while it runs and then passed on as the
// call's own, so they are counted with the others and reach R as warnings.
#ifndef BRENVIK_CALL_HELD_WARNINGS_H
#define BRENVIK_CALL_HELD_WARNINGS_H

#include <cstddef>
#include <cstdio>

#include "progress.h"

class HeldWarnings {
public:
    HeldWarnings();  // throws CallError
    ~HeldWarnings();
    HeldWarnings(const HeldWarnings&) = delete;
    HeldWarnings& operator=(const HeldWarnings&) = delete;

    FILE* get() { return f_; }
    // Each line written so far, without the preparation's own prefix, as a
    // warning of `progress`; then nothing more is held.
    void passOn(Progress& progress);

private:
    char* text_ = nullptr;
    size_t size_ = 0;
    FILE* f_;
};

#endif
