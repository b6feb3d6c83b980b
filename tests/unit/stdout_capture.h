// What a piece of engine code writes to standard output.
#ifndef BRENVIK_TEST_STDOUT_CAPTURE_H
#define BRENVIK_TEST_STDOUT_CAPTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

template <class Body>
std::string stdoutOf(Body body)
{
    fflush(stdout);
    testing::internal::CaptureStdout();
    body();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// `n` copies of a reader's skipped-line message.
inline std::string repeated(const char* line, int n)
{
    std::string out;
    for (int k = 0; k < n; k++) out += std::string(line) + "\n";
    return out;
}

#endif
