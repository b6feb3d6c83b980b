// The generator's seeding and its jump ahead, on any state: built into
// brenvik_core, hidden, for the simulation's threads.
#include <cstdint>

#include "random.h"

namespace generator {

// The C library's seeding: the words from a multiplicative congruential
// sequence (16807 modulo 2^31 - 1, in Schrage's form so nothing overflows),
// then ten rounds of the state thrown away.
void seed(State& state, unsigned seed)
{
    if (seed == 0) seed = 1;
    int32_t word = (int32_t)seed;
    state.word[0] = seed;
    for (int i = 1; i < DEGREE; i++) {
        const long hi = word / 127773, lo = word % 127773;
        word = (int32_t)(16807 * lo - 2836 * hi);
        if (word < 0) word += 2147483647;
        state.word[i] = (uint32_t)word;
    }
    state.front = SEPARATION;
    state.rear = 0;
    for (int i = 0; i < 10 * DEGREE; i++) next(state);
}

namespace {

// A polynomial in the shift operator t (t x[n] = x[n+1]) reduced modulo the
// recurrence's characteristic polynomial t^31 - t^28 - 1, coefficients mod 2^32.
struct Residue {
    uint32_t c[DEGREE];
};

// t^d = t^(d-3) + t^(d-31) folds every power from the top down into the
// lower ones.
Residue reduce(uint32_t (&wide)[2 * DEGREE - 1])
{
    for (int d = 2 * DEGREE - 2; d >= DEGREE; d--) {
        wide[d - SEPARATION] += wide[d];
        wide[d - DEGREE] += wide[d];
    }
    Residue r;
    for (int i = 0; i < DEGREE; i++) r.c[i] = wide[i];
    return r;
}

Residue multiply(const Residue& a, const Residue& b)
{
    uint32_t wide[2 * DEGREE - 1] = {};
    for (int i = 0; i < DEGREE; i++)
        for (int j = 0; j < DEGREE; j++) wide[i + j] += a.c[i] * b.c[j];
    return reduce(wide);
}

Residue timesT(const Residue& a)
{
    uint32_t wide[2 * DEGREE - 1] = {};
    for (int i = 0; i < DEGREE; i++) wide[i + 1] = a.c[i];
    return reduce(wide);
}

// t^power by repeated squaring.
Residue powerOfT(uint64_t power)
{
    Residue result = {}, square = {};
    result.c[0] = 1;
    square.c[1] = 1;
    for (; power != 0; power >>= 1) {
        if (power & 1) result = multiply(result, square);
        square = multiply(square, square);
    }
    return result;
}

} // namespace

// With t^draws = sum p_i t^i, the word `draws` places after the oldest one is
// sum p_i (the i-th oldest word); each following new word takes one more
// factor t.  The front and rear move on as `draws` steps would move them.
void jump(State& s, uint64_t draws)
{
    uint32_t old[DEGREE];
    for (int j = 0; j < DEGREE; j++) old[j] = s.word[(s.front + j) % DEGREE];
    const int shift = (int)(draws % DEGREE);
    s.front = (s.front + shift) % DEGREE;
    s.rear = (s.rear + shift) % DEGREE;
    Residue p = powerOfT(draws);
    for (int j = 0; j < DEGREE; j++) {
        uint32_t word = 0;
        for (int i = 0; i < DEGREE; i++) word += p.c[i] * old[i];
        s.word[(s.front + j) % DEGREE] = word;
        p = timesT(p);
    }
}

} // namespace generator
