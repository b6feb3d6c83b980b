// The input readers on 10-million-line files, side by side with a plain
// sequential read of the same file into memory, and the sort that ends the
// aligned-read readers by digits and by merging, side by side with a copy of
// the same list.  Prints each reader's time, the raw read's time and their
// ratio, and each sort's time against the copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

#include "brenvik.h"
#include "configuration.h"
#include "scan.h"

namespace {

const int LINES = 10 * 1000 * 1000;
std::string alignedPath, signalPath;

void configure()
{
    READ_LENGTH = 200;
    W_SIZE = 10000;
    W_PER_C = 25000; // a 250-megabase chromosome
    MAX_GAP = 200;
    MIN_THRESH = 2;
    MAX_THRESH = 12;
    deriveConfiguration();
}

// Reads uniquely aligned at random positions, in no particular order, as an
// aligner writes them.
void writeAligned(const std::string& path)
{
    FILE* out = fopen(path.c_str(), "w");
    std::mt19937 rng(1);
    const char* bases = "ACGT";
    char sequence[37];
    sequence[36] = '\0';
    for (int n = 0; n < LINES; n++) {
        for (int k = 0; k < 36; k++) sequence[k] = bases[rng() & 3];
        fprintf(out, "HWI-EAS%d_%d\t%s\tU%d\t1\t0\t0\tchr1.fa\t%d\t%c\t..\t%dA\n", (int)(rng() % 400), n, sequence,
                (int)(rng() % 3), (int)(rng() % 249000000), rng() & 1 ? 'F' : 'R', (int)(rng() % 36));
    }
    fclose(out);
}

// A signal track: ascending positions, heights drifting up and down.
void writeSignal(const std::string& path)
{
    FILE* out = fopen(path.c_str(), "w");
    std::mt19937 rng(2);
    int pos = 0, height = 0;
    for (int n = 0; n < LINES; n++) {
        pos += 1 + (int)(rng() % 40);
        height += (int)(rng() % 5) - 2;
        if (height < 0) height = 0;
        if (height > 20) height = 20;
        fprintf(out, "chr1\t%d\t%d\n", pos, height);
    }
    fclose(out);
}

void rawRead(benchmark::State& state, const std::string* path)
{
    static char buffer[1 << 18];
    for (auto _ : state) {
        FILE* in = fopen(path->c_str(), "r");
        size_t total = 0, got;
        while ((got = fread(buffer, 1, sizeof buffer, in)) > 0) total += got;
        fclose(in);
        benchmark::DoNotOptimize(total);
        state.SetBytesProcessed(state.bytes_processed() + (int64_t)total);
    }
}

Window* newRow()
{
    Window* row = (Window*)safe_malloc(W_PER_C * sizeof(Window));
    for (int wi = 0; wi < W_PER_C; wi++) row[wi] = newWindow();
    return row;
}

void freeRow(Window* row)
{
    for (int wi = 0; wi < W_PER_C; wi++) free(row[wi]);
    free(row);
}

void sampleReader(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Window* row = newRow();
        Starts starts = newStarts();
        FILE* in = fopen(alignedPath.c_str(), "r");
        state.ResumeTiming();
        getNreadsStarts(in, row, starts);
        state.PauseTiming();
        fclose(in);
        freeStarts(starts);
        freeRow(row);
        state.ResumeTiming();
    }
}

void controlReader(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Starts starts = newStarts();
        FILE* in = fopen(alignedPath.c_str(), "r");
        state.ResumeTiming();
        getStarts(in, starts);
        state.PauseTiming();
        fclose(in);
        freeStarts(starts);
        state.ResumeTiming();
    }
}

// The first `n` starts of the aligned file in file order, as the readers
// collect them.
Starts fileOrderStarts(int64_t n)
{
    Starts unsorted = newStarts();
    FILE* in = fopen(alignedPath.c_str(), "r");
    forEachReadStart(in, "", [&](int start) {
        if (unsorted->nps < n) insertStart(unsorted, start);
    });
    fclose(in);
    return unsorted;
}

// The sort that ends both aligned-read readers, alone, on the same starts:
// sortStarts (by digits, in place) against mergesortStarts (new arrays), and
// the floor of either, one copy of the list; on a chromosome's reads at 10x
// the CTCF depth and on the whole file.
void startSort(benchmark::State& state)
{
    Starts unsorted = fileOrderStarts(state.range(0));
    Starts list = newStarts();
    free(list->ps);
    list->ps = (int*)safe_malloc((size_t)unsorted->size * sizeof(int));
    list->size = unsorted->size;
    for (auto _ : state) {
        state.PauseTiming();
        memcpy(list->ps, unsorted->ps, (size_t)unsorted->nps * sizeof(int));
        list->nps = unsorted->nps;
        state.ResumeTiming();
        sortStarts(list);
        benchmark::DoNotOptimize(list->ps);
    }
    freeStarts(list);
    freeStarts(unsorted);
}

void startMergesort(benchmark::State& state)
{
    Starts unsorted = fileOrderStarts(state.range(0));
    for (auto _ : state) {
        int* sorted = mergesortStarts(unsorted->ps, unsorted->nps);
        state.PauseTiming();
        free(sorted);
        state.ResumeTiming();
    }
    freeStarts(unsorted);
}

void startCopy(benchmark::State& state)
{
    Starts unsorted = fileOrderStarts(state.range(0));
    int* copy = (int*)safe_malloc((size_t)unsorted->size * sizeof(int));
    for (auto _ : state) {
        memcpy(copy, unsorted->ps, (size_t)unsorted->nps * sizeof(int));
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
    }
    free(copy);
    freeStarts(unsorted);
}

void signalScan(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Window* row = newRow();
        ActThresh* ata = newActThreshArray();
        FILE* in = fopen(signalPath.c_str(), "r");
        state.ResumeTiming();
        getActCounts(in, row, ata);
        state.PauseTiming();
        fclose(in);
        freeActThreshArray(ata);
        freeCounts(row);
        freeRow(row);
        state.ResumeTiming();
    }
}

// Keeps each benchmark's best time per iteration over its repetitions, for the
// ratio table: the machine is shared, and the best run is the least disturbed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            double t = run.GetAdjustedRealTime() / 1e3; // milliseconds to seconds
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            auto known = seconds.find(name);
            if (known == seconds.end() || t < known->second) seconds[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    char dir[] = "/tmp/brenvik_bench_XXXXXX";
    if (mkdtemp(dir) == NULL) return 1;
    alignedPath = std::string(dir) + "/aligned.txt";
    signalPath = std::string(dir) + "/signal.sgr";
    configure();
    writeAligned(alignedPath);
    writeSignal(signalPath);

    benchmark::RegisterBenchmark("raw_read/aligned", rawRead, &alignedPath)->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::RegisterBenchmark("sample_reader", sampleReader)->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::RegisterBenchmark("control_reader", controlReader)->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::RegisterBenchmark("start_sort", startSort)->Arg(200000)->Arg(LINES)->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::RegisterBenchmark("start_mergesort", startMergesort)->Arg(200000)->Arg(LINES)->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::RegisterBenchmark("start_copy", startCopy)->Arg(200000)->Arg(LINES)->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::RegisterBenchmark("raw_read/signal", rawRead, &signalPath)->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::RegisterBenchmark("signal_scan", signalScan)->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    struct Pair { const char* reader; const char* raw; };
    if (reporter.seconds.count("start_sort/10000000") && reporter.seconds.count("sample_reader"))
        printf("\nof the sample reader's time, the final sort takes %.0f%%\n",
               100 * reporter.seconds["start_sort/10000000"] / reporter.seconds["sample_reader"]);
    printf("\n%-24s %12s %12s %14s\n", "sort", "sort ms", "copy ms", "times the copy");
    for (const char* n : {"/200000", "/10000000"})
        for (const char* sort : {"start_sort", "start_mergesort"}) {
            const std::string name = std::string(sort) + n, copy_name = std::string("start_copy") + n;
            if (!reporter.seconds.count(name) || !reporter.seconds.count(copy_name)) continue;
            double t = reporter.seconds[name], copy = reporter.seconds[copy_name];
            printf("%-24s %12.2f %12.2f %13.1fx\n", name.c_str(), t * 1e3, copy * 1e3, t / copy);
        }
    printf("\n%-16s %12s %12s %14s\n", "reader", "reader ms", "raw read ms", "speed vs raw");
    for (Pair p : {Pair{"sample_reader", "raw_read/aligned"}, Pair{"control_reader", "raw_read/aligned"},
                   Pair{"signal_scan", "raw_read/signal"}}) {
        if (!reporter.seconds.count(p.reader) || !reporter.seconds.count(p.raw)) continue;
        double reader = reporter.seconds[p.reader], raw = reporter.seconds[p.raw];
        printf("%-16s %12.1f %12.1f %13.2fx%s\n", p.reader, reader * 1e3, raw * 1e3, raw / reader,
               raw / reader >= 1.0 / 3 ? "" : "  (below a third)");
    }
    unlink(alignedPath.c_str());
    unlink(signalPath.c_str());
    rmdir(dir);
    benchmark::Shutdown();
    return 0;
}
