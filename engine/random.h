// The simulation's generator: the C library's additive-feedback generator,
// the one behind rand and srand, kept by the engine itself.  For a given seed
// it gives exactly the values rand gives after srand, but a draw is a few
// inline instructions where rand is a library call that takes a lock: the
// simulation draws one value per simulated read.
#ifndef BRENVIK_RANDOM_H
#define BRENVIK_RANDOM_H

#include <cstdint>

namespace generator {

constexpr int DEGREE = 31;    // words of state
constexpr int SEPARATION = 3; // the front word runs this far ahead of the rear

struct State {
    uint32_t word[DEGREE];
    int front, rear;
};

extern State state;

void seed(unsigned seed);

// The next value, 0 .. 2^31 - 1.
inline int next()
{
    State& s = state;
    const uint32_t value = s.word[s.front] += s.word[s.rear];
    s.front = s.front + 1 == DEGREE ? 0 : s.front + 1;
    s.rear = s.rear + 1 == DEGREE ? 0 : s.rear + 1;
    return (int)(value >> 1);
}

} // namespace generator

#endif
