// The Monte Carlo simulation's random numbers, so that a given seed
// reproduces a run exactly.
#include "random.h"

#include <ctime>

#include "brenvik.h"

namespace generator {

State state;

// The C library's seeding: the words from a multiplicative congruential
// sequence (16807 modulo 2^31 - 1, in Schrage's form so nothing overflows),
// then ten rounds of the state thrown away.
void seed(unsigned seed)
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
    for (int i = 0; i < 10 * DEGREE; i++) next();
}

} // namespace generator

void Randomize(void)
{
    generator::seed((unsigned)time(NULL));
}

void RandomizeSeed(int seed)
{
    generator::seed((unsigned)seed);
}

int RandomInteger(int low, int high)
{
    double d = (double)generator::next() / 2147483648.0; // in [0, 1): never reaches the span
    int span = high - low + 1;
    int k = (int)(d * (double)span);
    return low + k;
}
