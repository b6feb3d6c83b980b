// The Monte Carlo simulation's random numbers: the C library generator, so a
// given seed reproduces a run exactly.
#include <cstdlib>
#include <ctime>

#include "brenvik.h"

static_assert(RAND_MAX == 2147483647, "RandomInteger assumes RAND_MAX + 1 == 2^31");

void Randomize(void)
{
    srand((unsigned)time(NULL));
}

void RandomizeSeed(int seed)
{
    srand((unsigned)seed);
}

int RandomInteger(int low, int high)
{
    double d = (double)rand() / ((double)RAND_MAX + 1.0); // in [0, 1): never reaches the span
    int span = high - low + 1;
    int k = (int)(d * (double)span);
    return low + k;
}
