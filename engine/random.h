// The simulation's generator: the C library's additive-feedback generator,
// the one behind rand and srand, kept by the engine itself.  For a given seed
// it gives exactly the values rand gives after srand, but a draw is a few
// inline instructions where rand is a library call that takes a lock: the
// simulation draws one value per simulated read.
//
// The words follow x[n] = x[n-31] + x[n-3] (mod 2^32), a linear recurrence,
// so the state any number of draws ahead can be computed directly: threads
// each take their own copy of the state jumped to where their share of the
// one seeded stream begins.
#ifndef BRENVIK_RANDOM_H
#define BRENVIK_RANDOM_H

#include <cstdint>

namespace generator {

constexpr int DEGREE = 31;    // words of state
constexpr int SEPARATION = 3; // the front word runs this far ahead of the rear

// The last DEGREE words of the sequence: word[(front + j) % DEGREE] is the
// j-th oldest, and the rear sits SEPARATION words behind the front.
struct State {
    uint32_t word[DEGREE];
    int front, rear;
};

// The process-wide state behind RandomInteger and the exported simulation.
extern State state;

// The state srand(seed) gives; the one-argument form seeds the process-wide one.
void seed(State& state, unsigned seed);
void seed(unsigned seed);

// The next value of `s`, 0 .. 2^31 - 1.
inline int next(State& s)
{
    const uint32_t value = s.word[s.front] += s.word[s.rear];
    s.front = s.front + 1 == DEGREE ? 0 : s.front + 1;
    s.rear = s.rear + 1 == DEGREE ? 0 : s.rear + 1;
    return (int)(value >> 1);
}

inline int next() { return next(state); }

// Advances `s` by `draws` values, exactly as that many calls of next would,
// in time logarithmic in `draws`.
void jump(State& s, uint64_t draws);

} // namespace generator

#endif
