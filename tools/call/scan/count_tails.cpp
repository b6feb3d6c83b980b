#include "count_tails.h"

#include <algorithm>
#include <cmath>

namespace {

double log10Sum(double a, double b)  // log10(10^a + 10^b)
{
    double hi = std::max(a, b), lo = std::min(a, b);
    return hi + std::log10(1 + std::pow(10.0, lo - hi));
}

}  // namespace

double log10PoissonUpper(int64_t k, double lambda)
{
    if (k <= 0) return 0;
    if (lambda <= 0) return -INFINITY;
    const double ln10 = std::log(10.0);
    auto log10Term = [&](int64_t i) { return (-lambda + i * std::log(lambda) - std::lgamma(i + 1.0)) / ln10; };
    if (k > lambda) {  // upper terms fall from the first: sum until they stop mattering
        double first = log10Term(k), sum = 0, term = 1;
        for (int64_t i = k; term > 1e-17 * sum || sum == 0; i++) {
            sum += term;
            term *= lambda / (i + 1);
            if (i - k > 100000) break;
        }
        return first + std::log10(sum);
    }
    // P(X >= k) = 1 - P(X <= k - 1); the lower terms fall from k - 1 down
    double first = log10Term(k - 1), sum = 0, term = 1;
    for (int64_t i = k - 1; i >= 0 && term > 1e-17 * sum; i--) {
        sum += term;
        term *= i / lambda;
    }
    double lower = std::pow(10.0, first + std::log10(sum));  // at most about 1/2 here
    return std::log10(std::max(1e-300, 1 - lower));
}

double log10StrandImbalance(int64_t forward, int64_t reverse)
{
    int64_t n = forward + reverse, m = std::min(forward, reverse);
    if (n == 0) return 0;
    double tail = -INFINITY;  // log10 P(min <= m) for Binomial(n, 1/2), one side
    for (int64_t a = 0; a <= m; a++)
        tail = log10Sum(tail, (std::lgamma(n + 1.0) - std::lgamma(a + 1.0) - std::lgamma(n - a + 1.0)) / std::log(10.0) -
                                  n * std::log10(2.0));
    return std::min(0.0, tail + std::log10(2.0));
}
