/*
 * Measures the candidates of each contig of each run, in jobs that hand their results back from
 * worker processes as byte strings. A job loads the capped reads, sums the correlation bins,
 * measures broad domains if asked, then scans the contig, parts each scanned region by its pileup,
 * applies the blacklist and the mappable set, and measures what is left. Jobs are ordered by size,
 * but each result is filed under its run and contig before the lists are joined, so that order
 * leaves no trace in the output.
 */
#include "pair_evidence.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <optional>

#include "brenvik.h"
#include "failure.h"
#include "peak_shape.h"
#include "self_background.h"
#include "summit_calls.h"
#include "worker_pool.h"

namespace {

constexpr int CORRELATION_BIN = 10000;

// What one job hands back. A new field reaches the parent process only if serialise and
// deserialise both carry it, at the same place in the byte order.
struct ContigEvidence {
    std::vector<Evidence> candidates, domains;
    std::vector<DomainPart> domain_parts;
    PairFigures figures;
    std::string warning;
};

void addBins(PairFigures& f, const ContigReads& chip, const ContigReads& control, int64_t length)
{
    // The extra bin gives a start clamped to the length itself an index: a length of 20000 makes
    // bins 0 to 2, and a start of 20000 falls in bin 2. Starts before the contig go to bin 0.
    std::vector<double> x(length / CORRELATION_BIN + 1, 0), y(x.size(), 0);
    auto bin = [&](int32_t s) { return static_cast<size_t>(std::max<int64_t>(0, std::min<int64_t>(s, length)) / CORRELATION_BIN); };
    for (int32_t s : chip.all) x[bin(s)]++;
    for (int32_t s : control.all) y[bin(s)]++;
    for (size_t i = 0; i < x.size(); i++) {
        f.n++;
        // Keeping sums rather than the bins lets PairFigures::add merge contigs by plain addition.
        // Bins empty in both samples count towards n as well.
        f.sx += x[i], f.sy += y[i], f.sxx += x[i] * x[i], f.syy += y[i] * y[i], f.sxy += x[i] * y[i];
    }
}

// Blacklist intervals are sorted by start and half-open, while the region's stop is inclusive:
// [100, 200) meets a region starting at 199 but not one starting at 200. The walk begins at the
// first interval, not the nearest, because a long early one may reach past later ones.
bool blacklisted(const RunContig& contig, const Region& r)
{
    auto after = std::upper_bound(contig.blacklist.begin(), contig.blacklist.end(),
                                  std::make_pair<int64_t, int64_t>(r.stop, INT64_MAX));
    for (auto it = contig.blacklist.begin(); it != after; ++it)
        if (it->second > r.start) return true;
    return false;
}

// The domains measured as the candidates are, so they are scored alike.
// Without a control a bin expects the ChIP's typical density around it, and
// a domain its flanks.
void addDomains(ContigEvidence& out, const RunContigs& run, size_t c, const ContigReads& chip,
                const ContigReads& control, double library_ratio, const DomainSettings& settings)
{
    const RunContig& contig = run.contigs[c];
    // Summed over the whole run, not this contig, because the densities below divide the run's
    // total reads by it.
    double mappable = 0;
    for (const RunContig& other : run.contigs)
        for (int64_t m : other.mappable) mappable += m;
    const ContigReads none;
    DomainInput in;
    in.length = contig.length;
    in.fragment_length = run.fragment_length;
    in.library_ratio = run.has_control ? library_ratio : 1;
    // With no mappable base the density is 0 rather than a division by zero. Without a control the
    // ChIP reads stand in, which is why the library ratio above is then 1.
    in.control_density = mappable > 0 ? (run.has_control ? run.control_reads : run.chip_reads) / mappable : 0;
    in.chip_density = mappable > 0 ? run.chip_reads / mappable : 0;
    in.blacklist = &contig.blacklist;
    in.chip_as_background = !run.has_control;
    ContigDomains found = findDomains(chip, run.has_control ? control : none, in, settings);
    std::optional<SelfBackground> self;
    if (!run.has_control) self.emplace(chip, contig.length, run.fragment_length);
    for (const Region& r : found.domains) {
        Evidence e = measureRegion(r, chip, control, contig.length, run.fragment_length);
        // The floor can only raise the measured control: a density of 0.01 per base over a span of
        // 2000 at depth 1 gives 20, so a local count of 12 becomes 20 and one of 35 stays.
        if (run.has_control)  // the genome's floor at the stretch's depth (callDomains lowers the plain one)
            e.control = std::max(e.control, in.control_density * static_cast<double>(e.span) *
                                                 regionalDepth(chip, control, int64_t{e.start} - run.fragment_length + 1, e.stop, in));
        else
            useFlanksAsControl(e, *self);
        e.contig = static_cast<int>(c);
        out.domains.push_back(e);
    }
    // Strong stretches travel as coordinates only; no evidence is measured for them.
    for (const Region& r : found.strong) out.domain_parts.push_back({static_cast<int>(c), r.start, r.stop});
}

ContigEvidence evidenceOf(const RunContigs& run, size_t c, const EvidenceSettings& s)
{
    const RunContig& contig = run.contigs[c];
    ContigEvidence out;
    for (int64_t m : contig.mappable) out.figures.mappable_bases += m;
    ContigInputs in = loadContigInputs(run, c, s.max_duplicates);
    const ContigReads& chip = in.chip;
    const ContigReads& control = in.control;
    out.figures.chip_fragments = chip.all.size();
    out.figures.control_fragments = control.all.size();
    out.figures.chip_capped_away = chip.capped_away;
    out.figures.control_capped_away = control.capped_away;
    // Done before the early return below, so a contig with control reads but no ChIP still enters
    // the correlation and the fragment totals.
    addBins(out.figures, chip, control, contig.length);
    if (chip.all.empty()) {
        out.figures.contigs_without_chip = 1;
        return out;
    }
    const long double library_ratio =
        run.control_reads > 0 ? static_cast<long double>(run.chip_reads) / run.control_reads : 1;
    if (s.broad) addDomains(out, run, c, chip, control, static_cast<double>(library_ratio), s.domains);
    // Only the engine's input is moved away; `chip` and `control` refer to other members of `in`
    // and are still read for every part below.
    ContigScan scan = scanContig(contig, std::move(in.engine), run.window_size, run.fragment_length, s.scan);
    if (!scan.slope_usable && run.has_control) {
        out.figures.slope_fallbacks = 1;
        out.warning = contig.name + ": the control regression slope is " +
                      (std::isnan(static_cast<double>(scan.slope)) ? "undefined" : "not positive") +
                      "; the library-size ratio scales its control instead";
    }
    const int L = run.fragment_length;
    // Built once per contig and shared by its candidates. It stays empty when there is a control,
    // so testing `self` further down is the test for a run without one.
    std::optional<SelfBackground> self;
    if (!run.has_control) self.emplace(chip, contig.length, L);
    for (const Region& scanned : scan.regions)
        for (const Part& part : resolveRegion(scanned, chip.all, L, s.extent_divisor)) {
            // The test is made on the part, not the scanned region, so one site can be dropped
            // while its neighbour in the same region stays. The counters therefore count parts.
            if (blacklisted(contig, part.counted)) {
                out.figures.blacklisted++;
                continue;
            }
            Evidence e;
            // The order of the branches matters: measureMappable fills `e`, and only when it
            // succeeds does the last branch compare the measured bounds with the part's to see
            // whether it was cut.
            if (!run.masked) {
                e = measureRegion(part.counted, chip, control, contig.length, L, true);
            } else if (!measureMappable(part.counted, contig.mappable_regions, chip, control, contig.length, L, e, true)) {
                out.figures.unmappable++;
                continue;
            } else if (e.start != part.counted.start || e.stop != part.counted.stop) {
                out.figures.cut_to_mappable++;
            }
            // within the region counted (its mappable part), and the summit, a highest point, within
            e.peak_start = std::min(std::max(part.extent.start, e.start), e.summit);
            // Clamping to the summit last keeps start <= summit <= stop even where the extent
            // misses the mappable part: extent 150 to 180, region 200 to 400 and summit 260 give a
            // start of 200 and a stop of 260.
            e.peak_stop = std::max(std::min(part.extent.stop, e.stop), e.summit);
            if (self) useFlanksAsControl(e, *self);
            e.contig = static_cast<int>(c);
            if (!s.call_summits) {
                out.candidates.push_back(e);
                continue;
            }
            // The window is kept to at least one base: a fragment length of 200 with divisor 4
            // gives 50, and a divisor above the fragment length gives 1. One part may add several
            // lines here.
            for (const Evidence& line : summitCalls(e, chip, run.has_control ? &control : nullptr, contig.length, L,
                                                     std::max(1, L / s.summit_divisor)))
                out.candidates.push_back(line);
        }
    return out;
}

// Evidence and the figures are plain numbers: they travel as their bytes.
template <typename T>
void appendList(std::string& bytes, const std::vector<T>& list)
{
    // The count goes first so that takeList knows where the list ends. Copying raw bytes requires
    // T to be trivially copyable; a string or vector member would arrive as a pointer into another
    // process.
    uint64_t n = list.size();
    bytes.append(reinterpret_cast<const char*>(&n), sizeof n);
    bytes.append(reinterpret_cast<const char*>(list.data()), n * sizeof(T));
}

template <typename T>
void takeList(const std::string& bytes, size_t& at, std::vector<T>& list)
{
    uint64_t n = 0;
    if (bytes.size() < at + sizeof n) throw CallError("a worker sent a short result");
    std::memcpy(&n, bytes.data() + at, sizeof n);
    at += sizeof n;
    // Dividing the remaining bytes, instead of multiplying n by the element size, keeps a huge n
    // from overflowing and passing the check. It must come before the resize, which would
    // otherwise try to allocate for that n.
    if ((bytes.size() - at) / sizeof(T) < n) throw CallError("a worker sent a short result");
    list.resize(n);
    if (n > 0) std::memcpy(list.data(), bytes.data() + at, n * sizeof(T));  // none: no buffer
    at += n * sizeof(T);
}

std::string serialise(const ContigEvidence& e)
{
    std::string bytes(reinterpret_cast<const char*>(&e.figures), sizeof e.figures);
    appendList(bytes, e.candidates);
    appendList(bytes, e.domains);
    appendList(bytes, e.domain_parts);
    // The warning needs no length because it comes last: deserialise takes everything after the
    // lists as its text.
    bytes += e.warning;
    return bytes;
}

ContigEvidence deserialise(const std::string& bytes)
{
    ContigEvidence e;
    if (bytes.size() < sizeof e.figures) throw CallError("a worker sent a short result");
    std::memcpy(&e.figures, bytes.data(), sizeof e.figures);
    size_t at = sizeof e.figures;
    takeList(bytes, at, e.candidates);
    takeList(bytes, at, e.domains);
    takeList(bytes, at, e.domain_parts);
    e.warning = bytes.substr(at);
    return e;
}

}  // namespace

// A figure left out here would stay at its default in the pair's totals, since collectEvidence
// builds them through this method alone.
void PairFigures::add(const PairFigures& o)
{
    chip_fragments += o.chip_fragments, control_fragments += o.control_fragments;
    chip_capped_away += o.chip_capped_away, control_capped_away += o.control_capped_away;
    mappable_bases += o.mappable_bases;
    n += o.n, sx += o.sx, sy += o.sy, sxx += o.sxx, syy += o.syy, sxy += o.sxy;
    slope_fallbacks += o.slope_fallbacks;
    blacklisted += o.blacklisted, contigs_without_chip += o.contigs_without_chip;
    unmappable += o.unmappable, cut_to_mappable += o.cut_to_mappable;
}

// Pearson's correlation from the sums. The points (1,2), (2,4), (3,6) give vx = 3*14 - 36 = 6, vy
// = 3*56 - 144 = 24 and a numerator of 3*28 - 72 = 12, so 12 / sqrt(144) = 1. A sample with the
// same count in every bin has no variance and yields 0, not NaN.
double PairFigures::correlation() const
{
    double vx = n * sxx - sx * sx, vy = n * syy - sy * sy;
    return vx > 0 && vy > 0 ? (n * sxy - sx * sy) / std::sqrt(vx * vy) : 0;
}

Background PairEvidence::background() const
{
    Background b;
    const PairFigures& f = figures;
    // Without a control the ChIP's own fragments are the background, one for one.
    const double background_fragments = self_background ? f.chip_fragments : f.control_fragments;
    // The cast prevents integer division: 30 ChIP fragments to 20 of control must give 1.5, not 1.
    // An empty control gives 1.
    b.library_ratio = f.control_fragments > 0 && !self_background ? static_cast<double>(f.chip_fragments) / f.control_fragments : 1;
    b.control_density = f.mappable_bases > 0 ? background_fragments / f.mappable_bases : 0;
    b.tests = f.mappable_bases / BASES_PER_TEST;
    b.paired_lengths = paired_lengths;
    b.strandless = strandless;
    return b;
}

std::vector<PairEvidence> collectEvidence(const std::vector<const RunContigs*>& runs, const EvidenceSettings& s,
                                          Progress& progress)
{
    std::vector<std::pair<size_t, size_t>> jobs;  // run, contig; the most reads first, for balance
    for (size_t r = 0; r < runs.size(); r++)
        for (size_t c = 0; c < runs[r]->contigs.size(); c++) jobs.push_back({r, c});
    auto work = [&](std::pair<size_t, size_t> j) { return runs[j.first]->contigs[j.second].chip_reads + 1.0; };
    // Stable, so contigs with equal reads keep their run and contig order.
    std::stable_sort(jobs.begin(), jobs.end(), [&](auto a, auto b) { return work(a) > work(b); });
    std::vector<std::string> results = runJobs(jobs.size(), s.threads, [&](size_t j) {
        return serialise(evidenceOf(*runs[jobs[j].first], jobs[j].second, s));
    });
    std::vector<std::vector<ContigEvidence>> by_contig(runs.size());
    for (size_t r = 0; r < runs.size(); r++) by_contig[r].resize(runs[r]->contigs.size());
    // Undoes the sorting: results[j] belongs to jobs[j], whose pair says which run and contig it
    // fills.
    for (size_t j = 0; j < jobs.size(); j++) by_contig[jobs[j].first][jobs[j].second] = deserialise(results[j]);
    std::vector<PairEvidence> pairs(runs.size());
    for (size_t r = 0; r < runs.size(); r++)
        for (ContigEvidence& e : by_contig[r]) {
            // Only the first run's warnings are passed on; those of further runs are discarded.
            if (r == 0 && !e.warning.empty()) progress.warning(e.warning);
            pairs[r].figures.add(e.figures);
            pairs[r].self_background = !runs[r]->has_control;
            pairs[r].candidates.insert(pairs[r].candidates.end(), e.candidates.begin(), e.candidates.end());
            pairs[r].domains.insert(pairs[r].domains.end(), e.domains.begin(), e.domains.end());
            pairs[r].domain_parts.insert(pairs[r].domain_parts.end(), e.domain_parts.begin(), e.domain_parts.end());
        }
    return pairs;
}
