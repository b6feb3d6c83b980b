// The window simulation against the plain event-list version in the same run:
// single windows at realistic sizes and a whole chromosome's windows, then a
// table of time per window, time per simulated read (with the generator's own
// cost per draw beside it) and the speed-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../tests/unit/reference_simulation.h"
#include "configuration.h"

namespace {

using Simulation = void (*)(Window, Thresh*);

struct Scenario {
    std::string name;
    int w_size;
    int min_thresh;
    int max_thresh;
    int n_sims;
    int read_length;
    int max_gap;
    std::vector<struct window> windows;
    long long simulatedWindows() const
    {
        long long n = 0;
        for (const auto& w : windows) n += w.n_reads > 0;
        return n;
    }
    long long simulatedReads() const
    {
        long long n = 0;
        for (const auto& w : windows) n += w.n_reads;
        return n * n_sims;
    }
};

struct window windowOf(int reads, long double map_fract)
{
    struct window w = {};
    w.n_reads = reads;
    w.map_fract = map_fract;
    return w;
}

Scenario oneWindow(int reads)
{
    return {std::to_string(reads) + " reads, 10 kb, 10 thresholds, 1000 sims", 10000, 1, 10, 1000, 150, 100,
            {windowOf(reads, 0.9)}};
}

// 500 windows of 100 kb with uneven read counts and mappability, every tenth
// empty as unmappable stretches are; fixed by its own generator, not rand.
Scenario chromosome()
{
    Scenario s{"chromosome: 500 windows of 100 kb, 20 thresholds, 100 sims", 100000, 1, 20, 100, 150, 100, {}};
    unsigned x = 12345;
    for (int wi = 0; wi < 500; wi++) {
        x = x * 1103515245u + 12345u;
        int reads = wi % 10 == 9 ? 0 : 50 + (int)((x >> 8) % 551);
        long double fract = 0.5L + (long double)((x >> 4) % 501) / 1000;
        s.windows.push_back(windowOf(reads, fract));
    }
    return s;
}

// A human chromosome's 2000 windows of 100 kb with the default settings
// (thresholds 2 to 20, fragments of 200, gaps up to 200) and `mean` reads per
// window, spread from a third of it to five thirds as real coverage is: a
// sample of a few hundred thousand reads gives some 7, ten times as many 70.
Scenario genome(int mean)
{
    Scenario s{"genome: 2000 windows of 100 kb, " + std::to_string(mean) + " reads each on average", 100000, 2, 20,
               100, 200, 200, {}};
    unsigned x = 54321;
    for (int wi = 0; wi < 2000; wi++) {
        x = x * 1103515245u + 12345u;
        int reads = (int)((long long)mean * (1 + (x >> 8) % 5) / 3);
        long double fract = 0.6L + (long double)((x >> 4) % 401) / 1000;
        s.windows.push_back(windowOf(reads, fract));
    }
    return s;
}

void configure(const Scenario& s)
{
    W_SIZE = s.w_size;
    READ_LENGTH = s.read_length;
    MAX_GAP = s.max_gap;
    START = 1;
    STOP = -1;
    MIN_THRESH = s.min_thresh;
    MAX_THRESH = s.max_thresh;
    deriveConfiguration();
    N_SIMS = s.n_sims;
}

// The floor under any implementation: the draws alone, one per read.
void drawsOnly(Window w, Thresh*)
{
    int length = (int)(getWMapFract(w) * (double)W_SIZE);
    for (int sim = 0; sim < N_SIMS; sim++)
        for (int i = 0; i < getWNReads(w); i++) benchmark::DoNotOptimize(RandomInteger(0, length));
}

void run(benchmark::State& state, Scenario s, Simulation simulation)
{
    configure(s);
    for (auto _ : state) {
        RandomizeSeed(1);
        double sink = 0;
        for (auto& w : s.windows) {
            if (w.n_reads == 0) continue; // as the pipeline skips them
            Thresh* ta = newThreshArray();
            simulation(&w, ta);
            sink += ta[0]->avg;
            freeThreshArray(ta);
        }
        benchmark::DoNotOptimize(sink);
    }
}

// Seconds per iteration of every finished benchmark, by name; with
// --benchmark_repetitions the fastest repetition, the one least disturbed.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            double t = r.real_accumulated_time / (double)r.iterations;
            auto [it, fresh] = seconds.emplace(r.run_name.function_name, t);
            if (!fresh) it->second = std::min(it->second, t);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<Scenario> scenarios = {oneWindow(200), oneWindow(2000), chromosome(), genome(7), genome(70),
                                       genome(350)};
    const std::pair<const char*, Simulation> impls[] = {
        {"engine", simulator}, {"event-list", reference::simulator}, {"draws only", drawsOnly}};
    for (const auto& s : scenarios)
        for (const auto& [impl, sim] : impls)
            benchmark::RegisterBenchmark((s.name + " / " + impl).c_str(), run, s, sim)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    printf("\n%-62s %14s %14s %12s %12s %12s %9s\n", "scenario", "engine/window", "lists/window", "engine/read",
           "lists/read", "draws/read", "speed-up");
    for (const auto& s : scenarios) {
        auto e = collector.seconds.find(s.name + " / engine");
        auto r = collector.seconds.find(s.name + " / event-list");
        auto d = collector.seconds.find(s.name + " / draws only");
        auto none = collector.seconds.end();
        if (e == none || r == none || d == none) continue; // filtered out
        double windows = (double)s.simulatedWindows(), reads = (double)s.simulatedReads();
        printf("%-62s %11.1f us %11.1f us %9.2f ns %9.2f ns %9.2f ns %8.1fx\n", s.name.c_str(),
               e->second / windows * 1e6, r->second / windows * 1e6, e->second / reads * 1e9, r->second / reads * 1e9,
               d->second / reads * 1e9, r->second / e->second);
    }
    return 0;
}
