/*
 * Turns capped fragment starts into runs of constant depth and writes two tracks per contig,
 * observed ChIP and the ChIP expected from the control. writeCoverageTracks takes the contigs in
 * batches: each job reads one contig, builds both run lists and packs them into a string, which
 * the parent unpacks and hands to the writers in contig order. Both pileups visit only the
 * positions where their value can change, and extend drops zero stretches and joins equal
 * neighbours.
 */
#include "coverage_tracks.h"

#include <algorithm>
#include <cstring>

#include "evidence.h"
#include "failure.h"
#include "worker_pool.h"

namespace {

// Appends [start, end) at `value`, joined to the run before when they meet
// at the same value, so a worker sends no more runs than the track holds.
void extend(std::vector<TrackRun>& runs, int64_t start, int64_t end, double value)
{
    if (start >= end || value == 0) return;  // no coverage is left out of a track
    // Runs are compared as the float they store, so two doubles that round to the same float still
    // join. Joining looks only at the last run, so callers must append in position order.
    const float v = static_cast<float>(value);
    if (!runs.empty() && runs.back().end == start && runs.back().value == v) {
        runs.back().end = static_cast<uint32_t>(end);
        return;
    }
    runs.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(end), v});
}

// The bases where the expected coverage may change: within the widest
// control window of either end every base (the cut windows change length
// there), elsewhere only where a control start enters or leaves a window.
std::vector<int64_t> changePoints(const std::vector<int32_t>& control, int L, int64_t length)
{
    const int widest = *std::max_element(std::begin(CONTROL_WIDENINGS), std::end(CONTROL_WIDENINGS));
    std::vector<int64_t> at;
    at.reserve(2 * std::size(CONTROL_WIDENINGS) * control.size() + 2 * static_cast<size_t>(widest));
    for (int64_t x = 0; x < std::min<int64_t>(widest, length); x++) at.push_back(x);
    // Starting no earlier than `widest` keeps the two end stretches from overlapping: with widest
    // 100 and length 150, the first loop gives 0 to 99 and this one 100 to 149.
    for (int64_t x = std::max<int64_t>(widest, length - widest); x < length; x++) at.push_back(x);
    for (int32_t s : control)
        for (int w : CONTROL_WIDENINGS)
            for (int64_t x : {int64_t{s} - w, int64_t{s} + L + w})  // enters the window of x, leaves it
                if (x > 0 && x < length) at.push_back(x);
    // expectedPileup takes each entry's successor as the end of its stretch, so the positions must
    // be ascending; unique drops only adjacent repeats and so needs the sort first.
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    return at;
}

struct ContigTracks {
    std::vector<TrackRun> chip, control;
};

// Layout per track, chip first: a 64-bit run count, then the runs as raw memory. deserialise must
// read in the same order.
std::string serialise(const ContigTracks& t)
{
    std::string bytes;
    for (const std::vector<TrackRun>* runs : {&t.chip, &t.control}) {
        uint64_t n = runs->size();
        bytes.append(reinterpret_cast<const char*>(&n), sizeof n);
        bytes.append(reinterpret_cast<const char*>(runs->data()), n * sizeof(TrackRun));
    }
    return bytes;
}

ContigTracks deserialise(const std::string& bytes)
{
    ContigTracks t;
    size_t at = 0;
    for (std::vector<TrackRun>* runs : {&t.chip, &t.control}) {
        uint64_t n = 0;
        if (bytes.size() < at + sizeof n) throw CallError("a worker sent a short track");
        std::memcpy(&n, bytes.data() + at, sizeof n);
        at += sizeof n;
        // Dividing the bytes left, rather than multiplying n, keeps a huge count from overflowing
        // past the check. The check before it ensures the subtraction cannot wrap.
        if ((bytes.size() - at) / sizeof(TrackRun) < n) throw CallError("a worker sent a short track");
        runs->resize(n);
        std::memcpy(runs->data(), bytes.data() + at, n * sizeof(TrackRun));
        at += n * sizeof(TrackRun);
    }
    return t;
}

}  // namespace

// Sweeps over starts and ends together; between two events the depth is opened minus closed. With
// starts 10 and 30, L 50 and length 100, it gives [10, 30) at 1, [30, 60) at 2 and [60, 80) at 1.
std::vector<TrackRun> fragmentPileup(const std::vector<int32_t>& starts, int L, int64_t length)
{
    std::vector<TrackRun> runs;
    // A fragment wholly outside the contig shrinks to zero width at one edge, so it opens and
    // closes in the same step and adds no depth.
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
    std::vector<TrackRun> runs;
    const std::vector<int64_t> at = changePoints(control.all, L, length);
    for (size_t i = 0; i < at.size(); i++) {
        const int64_t x = at[i], end = i + 1 < at.size() ? at[i + 1] : length;
        // The value computed at x stands for every base up to `end`, since no control start enters
        // or leaves a window in between.
        extend(runs, x, end, expectedChip(localControl(control, x - L + 1, x, length, L), L, b));
    }
    return runs;
}

void writeCoverageTracks(const RunContigs& run, const Background& b, int max_duplicates, TrackFormat format,
                         const TrackPaths& paths, int workers)
{
    std::vector<TrackContig> contigs;
    for (const RunContig& c : run.contigs) contigs.push_back({c.name, c.length});
    std::unique_ptr<TrackWriter> chip, control;
    try {
        chip = TrackWriter::open(paths.chip, format, contigs);
        control = TrackWriter::open(paths.control, format, contigs);
        const int L = run.fragment_length;
        // At least 1, since a step of 0 would never advance the loop below. Ten contigs with 4
        // workers go as 4, 4 and 2.
        const size_t batch = static_cast<size_t>(std::max(1, workers));  // contigs held at once
        for (size_t first = 0; first < contigs.size(); first += batch) {
            const size_t n = std::min(batch, contigs.size() - first);
            std::vector<std::string> results = runJobs(n, workers, [&](size_t j) {
                const RunContig& c = run.contigs[first + j];
                ContigTracks t;
                t.chip = fragmentPileup(readContigReads(c.chip_file, L, max_duplicates).all, L, c.length);
                t.control = expectedPileup(readContigReads(c.control_file, L, max_duplicates), b, L, c.length);
                return serialise(t);
            });
            for (size_t j = 0; j < n; j++) {
                ContigTracks t = deserialise(results[j]);
                chip->add(first + j, t.chip);
                control->add(first + j, t.control);
            }
        }
        chip->close();
        control->close();
    } catch (const TrackError& e) {
        throw CallError(e.what());
    }
}
