// A seeded random source whose draws are the same on every platform:
// mt19937_64's output is fixed by the language standard, and the
// distributions are written out here rather than left to the library.
#ifndef BRENVIK_SIMDATA_RANDOM_H
#define BRENVIK_SIMDATA_RANDOM_H

#include <cmath>
#include <cstdint>
#include <random>

class Random {
public:
    explicit Random(uint64_t seed) : engine_(seed) {}
    double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }  // [0, 1)
    int64_t below(int64_t n) { return static_cast<int64_t>(uniform() * static_cast<double>(n)); }
    bool coin() { return (engine_() >> 63) != 0; }
    double normal()  // Box-Muller
    {
        double u = 1.0 - uniform(), v = uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

private:
    std::mt19937_64 engine_;
};

#endif
