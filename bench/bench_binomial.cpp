// Cost of a region's binomial p-value against its tag count, beside the
// term-by-term sum in which every term past the factorials is its own chunked
// product (the reference: n steps per term, so about n^2 / 2 per region).
// Regions hold n tags, the sample 5 standard deviations above half.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "brenvik.h"

namespace {

struct Caches {
    int max_fact = getMaxFact();
    int max_exp = getMaxExp();
    long double* factCache = newCache(max_fact);
    long double* pCache = newCache(max_exp);
};

Caches& caches()
{
    static Caches run;
    return run;
}

int controlTagsOf(int n) { return (int)(n / 2.0 - 2.5 * std::sqrt((double)n)); }

long double termByTerm(int sample_tags, int adj_control_tags)
{
    Caches& c = caches();
    int n = sample_tags + adj_control_tags;
    long double pval = 0;
    if (n <= c.max_fact) {
        long double p_to_n = powCache(c.pCache, 0.5L, n);
        for (int a = 0; a <= adj_control_tags; a++) pval += choose(c.factCache, n, a) * p_to_n;
        return pval;
    }
    int increment = n / 50;
    long double p_to_n_div = powCache(c.pCache, 0.5L, increment);
    long double p_to_n = powCache(c.pCache, 0.5L, n - 49 * increment);
    for (int a = 0; a <= adj_control_tags; a++) pval += getTermDiv(n, a, p_to_n, p_to_n_div);
    return pval;
}

void setCounters(benchmark::State& state, int n)
{
    state.SetComplexityN(n);
    state.counters["per_tag"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Binom(benchmark::State& state)
{
    int n = (int)state.range(0);
    int adj = controlTagsOf(n);
    Caches& c = caches();
    for (auto _ : state) {
        long double zscore = 0;
        benchmark::DoNotOptimize(binom(&zscore, c.pCache, c.factCache, n - adj, adj, c.max_fact, c.max_exp));
    }
    setCounters(state, n);
}

void BM_TermByTerm(benchmark::State& state)
{
    int n = (int)state.range(0);
    int adj = controlTagsOf(n);
    for (auto _ : state) benchmark::DoNotOptimize(termByTerm(n - adj, adj));
    setCounters(state, n);
}

} // namespace

BENCHMARK(BM_Binom)->RangeMultiplier(10)->Range(100, 1000000)->Complexity();
BENCHMARK(BM_TermByTerm)->Arg(100)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->Complexity();

BENCHMARK_MAIN();
