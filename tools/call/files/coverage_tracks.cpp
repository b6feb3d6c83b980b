#include "coverage_tracks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>

#include "evidence.h"
#include "failure.h"
#include "held_reads.h"
#include "self_background.h"
#include "worker_pool.h"

namespace {

constexpr double PER_MILLION = 1e6;

// Bases [start, end) at a value in full, for the tracks derived from it.
struct Step {
    int64_t start, end;
    double value;
};

// Appends [start, end) at `value`, joined to the run before when they meet
// at the same value, so a worker sends no more runs than the track holds.
template <typename Run> void extend(std::vector<Run>& runs, int64_t start, int64_t end, double value)
{
    using Position = decltype(Run::start);
    const auto v = static_cast<decltype(Run::value)>(value);
    if (start >= end || v == 0) return;  // no coverage is left out of a track
    if (!runs.empty() && runs.back().end == start && runs.back().value == v) {
        runs.back().end = static_cast<Position>(end);
        return;
    }
    runs.push_back({static_cast<Position>(start), static_cast<Position>(end), v});
}

// The bases where the expected coverage may change: within the widest
// window of either end every base (the cut windows change length there),
// elsewhere only where a start enters or leaves a window [x - L + 1 - w,
// x + w] of one of the half-widths.
std::vector<int64_t> changePoints(const std::vector<int32_t>& starts, int L, int64_t length,
                                  const std::vector<int>& half_widths)
{
    const int widest = *std::max_element(half_widths.begin(), half_widths.end());
    std::vector<int64_t> at;
    at.reserve(2 * half_widths.size() * starts.size() + 2 * static_cast<size_t>(widest));
    for (int64_t x = 0; x < std::min<int64_t>(widest, length); x++) at.push_back(x);
    for (int64_t x = std::max<int64_t>(widest, length - widest); x < length; x++) at.push_back(x);
    for (int32_t s : starts)
        for (int w : half_widths)
            for (int64_t x : {int64_t{s} - w, int64_t{s} + L + w})  // enters the window of x, leaves it
                if (x > 0 && x < length) at.push_back(x);
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    return at;
}

// The expected ChIP at each base: from the control's windows around it, or
// without a control from the ChIP's own flanks (the base's fragment span
// left out), as a summit is scored.
std::vector<Step> expectedSteps(const ContigReads& background, bool self, const Background& b, int L, int64_t length)
{
    const std::vector<int> half_widths(std::begin(CONTROL_WIDENINGS), std::end(CONTROL_WIDENINGS));
    std::optional<SelfBackground> own;
    if (self) own.emplace(background, length, L);
    std::vector<Step> steps;
    const std::vector<int64_t> at = own ? own->changePoints() : changePoints(background.all, L, length, half_widths);
    for (size_t i = 0; i < at.size(); i++) {
        const int64_t x = at[i], end = i + 1 < at.size() ? at[i + 1] : length;
        const double local = own ? own->expected(x - L + 1, x, L) : localControl(background, x - L + 1, x, length, L);
        extend(steps, x, end, expectedChip(local, L, b));
    }
    return steps;
}

// VALUE(fragments, expected) over the bases where either of the two changes;
// a base outside every run holds 0.
template <typename Value>
std::vector<TrackRun> combine(const std::vector<TrackRun>& chip, const std::vector<Step>& expected, int64_t length,
                              Value value)
{
    std::vector<TrackRun> runs;
    size_t i = 0, j = 0;
    for (int64_t x = 0; x < length;) {
        while (i < chip.size() && chip[i].end <= x) i++;
        while (j < expected.size() && expected[j].end <= x) j++;
        const bool in_chip = i < chip.size() && chip[i].start <= x, in_expected = j < expected.size() && expected[j].start <= x;
        const int64_t chip_next = i == chip.size() ? length : in_chip ? chip[i].end : chip[i].start;
        const int64_t expected_next = j == expected.size() ? length : in_expected ? expected[j].end : expected[j].start;
        const int64_t next = std::min(chip_next, expected_next);
        extend(runs, x, next, value(in_chip ? static_cast<int64_t>(chip[i].value) : 0, in_expected ? expected[j].value : 0));
        x = next;
    }
    return runs;
}

std::vector<TrackRun> asTrack(const std::vector<Step>& steps, double scale)
{
    std::vector<TrackRun> runs;
    for (const Step& s : steps) extend(runs, s.start, s.end, s.value * scale);
    return runs;
}

std::string serialise(const std::vector<std::vector<TrackRun>>& tracks)
{
    std::string bytes;
    for (const std::vector<TrackRun>& runs : tracks) {
        uint64_t n = runs.size();
        bytes.append(reinterpret_cast<const char*>(&n), sizeof n);
        bytes.append(reinterpret_cast<const char*>(runs.data()), n * sizeof(TrackRun));
    }
    return bytes;
}

std::vector<std::vector<TrackRun>> deserialise(const std::string& bytes, size_t kinds)
{
    std::vector<std::vector<TrackRun>> tracks(kinds);
    size_t at = 0;
    for (std::vector<TrackRun>& runs : tracks) {
        uint64_t n = 0;
        if (bytes.size() < at + sizeof n) throw CallError("a worker sent a short track");
        std::memcpy(&n, bytes.data() + at, sizeof n);
        at += sizeof n;
        if ((bytes.size() - at) / sizeof(TrackRun) < n) throw CallError("a worker sent a short track");
        runs.resize(n);
        if (n > 0) std::memcpy(runs.data(), bytes.data() + at, n * sizeof(TrackRun));  // an empty track's data() may be null
        at += n * sizeof(TrackRun);
    }
    return tracks;
}

// DO(k) for each track k, the tracks side by side on at most `threads`
// threads; each file is still written in order by one thread at a time, so
// its bytes never depend on the threads.  The first track's error wins.
void eachTrack(const std::vector<std::unique_ptr<TrackWriter>>& tracks, int threads,
               const std::function<void(size_t)>& work)
{
    std::vector<std::exception_ptr> errors(tracks.size());
    std::atomic<size_t> next{0};
    auto take = [&] {
        for (size_t k; (k = next.fetch_add(1)) < tracks.size();) {
            try {
                work(k);
            } catch (...) {
                errors[k] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    const size_t wanted = std::min(tracks.size(), static_cast<size_t>(std::max(1, threads)));
    try {
        for (size_t t = 1; t < wanted; t++) helpers.emplace_back(take);
    } catch (const std::system_error&) {  // fewer threads: the tracks are shared out all the same
    }
    take();
    for (std::thread& t : helpers) t.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace

std::vector<TrackRun> fragmentPileup(const std::vector<int32_t>& starts, int L, int64_t length)
{
    std::vector<TrackRun> runs;
    auto cut = [&](int64_t x) { return std::min(std::max<int64_t>(x, 0), length); };
    size_t opened = 0, closed = 0;  // fragments begun and ended so far; ends come in the starts' order
    int64_t from = 0;
    while (closed < starts.size()) {
        int64_t next_end = cut(int64_t{starts[closed]} + L);
        int64_t next = opened < starts.size() ? std::min(cut(starts[opened]), next_end) : next_end;
        extend(runs, from, next, static_cast<double>(opened - closed));
        from = next;
        while (opened < starts.size() && cut(starts[opened]) == next) opened++;
        while (closed < opened && cut(int64_t{starts[closed]} + L) == next) closed++;
    }
    return runs;
}

std::vector<TrackRun> expectedPileup(const ContigReads& control, const Background& b, int L, int64_t length)
{
    return asTrack(expectedSteps(control, false, b, L, length), 1);
}

std::vector<std::vector<TrackRun>> contigTracks(const std::vector<TrackKind>& kinds, const ContigReads& chip,
                                                const ContigReads& control, const TrackScales& scales, int L,
                                                int64_t length)
{
    const std::vector<TrackRun> pileup = fragmentPileup(chip.all, L, length);
    const std::vector<Step> expected = scales.self_background
                                           ? expectedSteps(chip, true, scales.background, L, length)
                                           : expectedSteps(control, false, scales.background, L, length);
    const double per_million = scales.chip_fragments > 0 ? PER_MILLION / scales.chip_fragments : 0;
    const double ratio = scales.background.library_ratio;
    std::vector<std::vector<TrackRun>> tracks;
    for (TrackKind kind : kinds) {
        switch (kind) {
        case TrackKind::ChipPileup: tracks.push_back(pileup); break;
        case TrackKind::ControlExpected: tracks.push_back(asTrack(expected, 1)); break;
        case TrackKind::FoldEnrichment:
            tracks.push_back(combine(pileup, expected, length, [&](int64_t k, double lambda) {
                return foldEnrichment(k, lambda, ratio);
            }));
            break;
        case TrackKind::MinusLog10P:
            // where nothing is expected (no control read at all) no p is written
            tracks.push_back(combine(pileup, expected, length, [](int64_t k, double lambda) {
                return lambda > 0 ? -log10PoissonUpper(k, lambda) : 0.0;
            }));
            break;
        case TrackKind::ChipCpm:
            tracks.push_back(combine(pileup, {}, length, [&](int64_t k, double) { return k * per_million; }));
            break;
        case TrackKind::ControlCpm: tracks.push_back(asTrack(expected, per_million)); break;
        }
    }
    return tracks;
}

void writeCoverageTracks(const RunContigs& run, const TrackScales& scales, int max_duplicates,
                         const std::vector<TrackKind>& kinds, TrackFormat format, const std::vector<std::string>& paths,
                         int workers)
{
    if (!run.chip_held || !run.control_held) throw CallError(run.dir + ": the preparation held no reads");
    std::vector<TrackContig> contigs;
    for (const RunContig& c : run.contigs) contigs.push_back({c.name, c.length});
    std::vector<std::unique_ptr<TrackWriter>> tracks;
    try {
        for (const std::string& path : paths) tracks.push_back(TrackWriter::open(path, format, contigs));
        const int L = run.fragment_length;
        const size_t batch = static_cast<size_t>(std::max(1, workers));  // contigs held at once
        for (size_t first = 0; first < contigs.size(); first += batch) {
            const size_t n = std::min(batch, contigs.size() - first);
            std::vector<std::string> results = runJobs(n, workers, [&](size_t j) {
                const RunContig& c = run.contigs[first + j];
                const int chip_cap = positionCap(run.chip_duplicate_fragments, max_duplicates);
                const int control_cap = positionCap(run.control_duplicate_fragments, max_duplicates);
                return serialise(contigTracks(kinds, contigReads(run.chip_held->ends(first + j), L, chip_cap),
                                              contigReads(run.control_held->ends(first + j), L, control_cap), scales,
                                              L, c.length));
            });
            std::vector<std::vector<std::vector<TrackRun>>> runs;  // by contig, then track
            for (const std::string& bytes : results) runs.push_back(deserialise(bytes, kinds.size()));
            eachTrack(tracks, workers, [&](size_t k) {
                for (size_t j = 0; j < n; j++) tracks[k]->add(first + j, runs[j][k]);
            });
        }
        eachTrack(tracks, workers, [&](size_t k) { tracks[k]->close(); });
    } catch (const TrackError& e) {
        throw CallError(e.what());
    }
}
