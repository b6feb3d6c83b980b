// The Monte Carlo simulation's random numbers, so that a given seed
// reproduces a run exactly: the process-wide generator and its C interface.
#include "random.h"

#include <ctime>

#include "brenvik.h"

namespace generator {

State state;

void seed(unsigned value)
{
    seed(state, value);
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
