/*
 * Plans, prepares and evaluates the extra calls of a replicate analysis, then reports their
 * agreement. replicateCalls fixes the order of the calls, prepareReplicateRuns returns one run for
 * each at the same index, and relaxedList turns a run's scored candidates into a ranked list.
 * analyseReplicates then finds each list by its position alone, so a change to the order of the
 * calls must be made in both places. The counts it derives feed the header, summary, warnings and
 * the table of pairs, which all read the pair selected by `chosen`.
 */
#include "replicates.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>
#include <map>

#include "chunks.h"
#include "failure.h"
#include "values.h"

namespace {

// The seed of split `k` (0: the pooled reads, i: replicate i) from the run's seed.
uint64_t splitSeed(unsigned seed, size_t k) { return (static_cast<uint64_t>(seed) << 32) | k; }

// Joins the groups in their order. The order matters because replicateCalls compares the result
// with o.control element by element.
std::vector<std::string> pooled(const std::vector<std::vector<std::string>>& groups)
{
    std::vector<std::string> all;
    for (const auto& g : groups) all.insert(all.end(), g.begin(), g.end());
    return all;
}

// The larger count over the smaller, so 20 and 30 give 1.5 in either order. A zero count gives
// infinity, even when both are zero.
double ratio(size_t a, size_t b)
{
    const size_t lo = std::min(a, b), hi = std::max(a, b);
    return lo == 0 ? std::numeric_limits<double>::infinity() : static_cast<double>(hi) / static_cast<double>(lo);
}

// Infinity is spelled out here because printf may write it as "inf" or "infinity", depending on
// the C library.
std::string number(double value, int digits)
{
    if (std::isinf(value)) return "inf";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// The two flags appear only when the fit failed to converge or separate. Fields are split by
// semicolons because header() puts commas between pairs.
std::string modelText(const IdrFit& fit)
{
    const IdrModel& m = fit.model;
    char text[200];
    std::snprintf(text, sizeof text, "mu=%.4f;sigma=%.4f;rho=%.4f;p=%.4f;iterations=%d%s%s", m.mu, m.sigma, m.rho, m.p,
                  fit.iterations, fit.converged ? "" : ";not_converged", fit.separated ? "" : ";unseparated");
    return text;
}

// `run` reads the control of `from`; false when their contigs differ.
bool readControlOf(const RunContigs& from, RunContigs& run)
{
    // The contigs are compared before anything is written, so a false return leaves `run`
    // untouched. The same names in another order also count as different, since the control counts
    // are copied by index.
    if (from.contigs.size() != run.contigs.size()) return false;
    for (size_t c = 0; c < run.contigs.size(); c++)
        if (from.contigs[c].name != run.contigs[c].name || from.contigs[c].length != run.contigs[c].length) return false;
    run.has_control = from.has_control;
    run.control_reads = from.control_reads;
    run.control_held = from.control_held;
    for (size_t c = 0; c < run.contigs.size(); c++) run.contigs[c].control_reads = from.contigs[c].control_reads;
    // Only the control's drop counts are taken over; the ChIP counts under "chip_" remain the
    // run's own.
    for (const auto& [key, count] : from.dropped)
        if (key.rfind("control_", 0) == 0) run.dropped[key] = count;
    return true;
}

}  // namespace

// Works in two passes: every call is prepared first, then the calls without their own control copy
// it from a finished run.
std::vector<RunContigs> prepareReplicateRuns(const std::vector<ReplicateCall>& calls, const RunContigs& pooled,
                                             const PrepareCall& prepare, int threads)
{
    // Sized in advance so that each job writes only its own slot.
    std::vector<RunContigs> runs(calls.size());
    sideBySide(calls.size(), std::max(1, threads / 2),
               [&](size_t c) { runs[c] = prepare(calls[c], calls[c].control_from == OWN_CONTROL); });
    // This must wait for the first pass, because the run named by control_from has to be complete.
    // replicateCalls points only at calls that prepare their own control, so no run copies from
    // another copy.
    for (size_t c = 0; c < calls.size(); c++) {
        const int from = calls[c].control_from;
        if (from == OWN_CONTROL) continue;
        if (!readControlOf(from == POOLED_CONTROL ? pooled : runs[static_cast<size_t>(from)], runs[c]))
            runs[c] = prepare(calls[c], true);
    }
    return runs;
}

// For N replicates this gives 3N + 2 calls. With two, indexes 0 and 1 are the replicates, 2 and 3
// the pooled halves, 4 and 5 the halves of rep1, 6 and 7 those of rep2.
std::vector<ReplicateCall> replicateCalls(const CallOptions& o)
{
    const auto chips = fileGroups(o.chip, o.chip_groups);
    const auto controls = fileGroups(o.control, o.control_groups);
    // Controls are matched to replicates one to one only when there are as many groups of each.
    // Three replicates with one control group each get all the control files.
    auto controlOf = [&](size_t r) { return controls.size() == chips.size() ? controls[r] : pooled(controls); };
    std::vector<ReplicateCall> calls;
    for (size_t r = 0; r < chips.size(); r++) calls.push_back({"rep" + std::to_string(r + 1), chips[r], controlOf(r)});
    // Both halves carry the same seed, so they describe one split, and `half` tells which side of
    // it a call takes.
    for (int h = 0; h < 2; h++)
        calls.push_back({"pooled_half" + std::to_string(h + 1), o.chip, o.control, h, splitSeed(o.seed, 0)});
    // The seed index is r + 1 because 0 belongs to the pooled split; each replicate is thus split
    // by a seed of its own.
    for (size_t r = 0; r < chips.size(); r++)
        for (int h = 0; h < 2; h++)
            calls.push_back({"rep" + std::to_string(r + 1) + "_half" + std::to_string(h + 1), chips[r], controlOf(r), h,
                             splitSeed(o.seed, r + 1)});
    // Without this return, the empty control of the pooled halves would equal the empty o.control
    // and be marked as shared.
    if (o.control.empty()) return calls;  // no control to share
    for (size_t c = 0; c < calls.size(); c++) {
        if (calls[c].control == o.control) {
            calls[c].control_from = POOLED_CONTROL;
            continue;
        }
        // Looks for the first earlier call that prepares the same files itself, and stops once
        // control_from is set. With two replicates that have separate controls, the halves of rep1
        // get 0 and those of rep2 get 1.
        for (size_t k = 0; k < c && calls[c].control_from == OWN_CONTROL; k++)
            if (calls[k].control_from == OWN_CONTROL && calls[k].control == calls[c].control)
                calls[c].control_from = static_cast<int>(k);
    }
    return calls;
}

namespace {
// Used both to build and to recognise the file names, so the two cannot drift apart.
const std::string RELAXED_SUFFIX = "_relaxed.narrowPeak";
}

// The pooled name comes last, which isReplicateOutput relies on when it asks for zero replicates
// and takes back().
std::vector<std::string> relaxedListNames(const std::string& name, size_t replicates)
{
    std::vector<std::string> names;
    for (size_t r = 0; r < replicates; r++) names.push_back(name + "_rep" + std::to_string(r + 1) + RELAXED_SUFFIX);
    names.push_back(name + "_pooled" + RELAXED_SUFFIX);
    return names;
}

bool isReplicateOutput(const std::string& name, const std::string& file)
{
    if (file == idrPairsName(name) || file == relaxedListNames(name, 0).back()) return true;
    const std::string head = name + "_rep", &tail = RELAXED_SUFFIX;
    // The size test comes first: it leaves room for at least one character between head and tail,
    // and keeps the unsigned subtractions from wrapping.
    if (file.size() <= head.size() + tail.size() || file.compare(0, head.size(), head) != 0 ||
        file.compare(file.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string digits = file.substr(head.size(), file.size() - head.size() - tail.size());
    // Any run of digits is accepted, so NAME_rep12_relaxed.narrowPeak matches and
    // NAME_repA_relaxed.narrowPeak does not.
    return digits.find_first_not_of("0123456789") == std::string::npos;
}

// `scores` must run parallel to evidence.candidates, as both are read by the same index.
// Candidates are filtered, ranked by strength, and only then put in genome order.
PeakList relaxedList(const RunContigs& run, const PairEvidence& evidence, const std::vector<Score>& scores,
                     const RunContigs& contigs, std::vector<size_t>* source)
{
    std::map<std::string, int> index;
    for (size_t c = 0; c < contigs.contigs.size(); c++) index[contigs.contigs[c].name] = static_cast<int>(c);
    std::vector<int> mapped;
    for (const RunContig& c : run.contigs) {
        // Contigs are matched by name, since the two runs may number them differently. One that
        // the pooled run lacks maps to -1, and its candidates are left out below.
        auto it = index.find(c.name);
        mapped.push_back(it == index.end() ? -1 : it->second);
    }
    // The scores hold log10 p, so the cut-off becomes -2: a candidate at -3 is kept and one at
    // -1.5 is dropped.
    const double bound = std::log10(RELAXED_P);
    std::vector<std::pair<RankedPeak, size_t>> kept;
    for (size_t i = 0; i < evidence.candidates.size(); i++) {
        const Evidence& e = evidence.candidates[i];
        const Score& s = scores[i];
        const int contig = mapped[static_cast<size_t>(e.contig)];
        if (contig < 0 || s.strand_rejected || s.log10_p > bound) continue;
        kept.push_back({{contig, e.start, e.stop, 0}, i});
    }
    // The signal is the rank by p, then by enrichment and reads: p-values of
    // whole counts against a flat background tie by the hundred, and ties
    // carry no order for the IDR to find.
    auto stronger = [&](size_t a, size_t b) {
        // True when `b` is the stronger of the two, so the sort runs from weakest to strongest and
        // rank 1 is the weakest peak.
        const Score &x = scores[a], &y = scores[b];
        if (x.log10_p != y.log10_p) return x.log10_p > y.log10_p;
        if (x.enrichment != y.enrichment) return x.enrichment < y.enrichment;
        return evidence.candidates[a].chip < evidence.candidates[b].chip;
    };
    // Indexes are sorted rather than the peaks, so `kept` stays in place while its signals are
    // filled in.
    std::vector<size_t> order(kept.size());
    for (size_t k = 0; k < order.size(); k++) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return stronger(kept[a].second, kept[b].second); });
    for (size_t k = 0; k < order.size(); k++) {
        // Neighbours in sorted order that do not differ in p, enrichment or reads share the first
        // one's rank. Four peaks with the middle two tied get 1, 2, 2, 4.
        const bool tied = k > 0 && !stronger(kept[order[k - 1]].second, kept[order[k]].second);
        kept[order[k]].first.signal = tied ? kept[order[k - 1]].first.signal : static_cast<double>(k + 1);
    }
    // In the pooled run's contig order, should another header have listed them otherwise.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        // The ranks are already stored in the signals, so reordering by position does not disturb
        // them.
        return a.first.contig != b.first.contig ? a.first.contig < b.first.contig : a.first.start < b.first.start;
    });
    PeakList list;
    // `source` is appended to, not cleared, so it must arrive empty for its positions to match the
    // list's.
    for (const auto& [peak, i] : kept) {
        list.push_back(peak);
        if (source != nullptr) source->push_back(i);
    }
    return list;
}

// Needs at least two replicates, because the final figures index into true_pairs, and all 3N + 2
// lists in `lists`.
ReplicateAnalysis analyseReplicates(const PeakList& pooled_list, const std::vector<PeakList>& lists, size_t replicates,
                                    double threshold, int threads)
{
    ReplicateAnalysis a;
    auto label = [](size_t r) { return "rep" + std::to_string(r + 1); };
    struct Task {
        ReplicatePair* out;
        const PeakList *oracle, *x, *y;
    };
    // Every result slot is created before a task takes its address; growing true_pairs or self
    // later could move the elements and leave the pointers dangling.
    std::vector<Task> tasks;
    for (size_t i = 0; i < replicates; i++)
        for (size_t j = i + 1; j < replicates; j++) a.true_pairs.push_back({label(i), label(j), {}});
    a.pseudo = {"pooled_half1", "pooled_half2", {}};
    for (size_t r = 0; r < replicates; r++) a.self.push_back({label(r) + "_half1", label(r) + "_half2", {}});
    size_t k = 0;
    // Walks the pairs in the same nested order that filled true_pairs, so k meets the matching
    // slot.
    for (size_t i = 0; i < replicates; i++)
        for (size_t j = i + 1; j < replicates; j++) tasks.push_back({&a.true_pairs[k++], &pooled_list, &lists[i], &lists[j]});
    tasks.push_back({&a.pseudo, &pooled_list, &lists[replicates], &lists[replicates + 1]});
    for (size_t r = 0; r < replicates; r++) {
        // Skips the replicates and the two pooled halves. With two replicates, the second one's
        // halves are at 6 and 7. Their oracle is the replicate's own list, not the pooled one.
        const size_t h = replicates + 2 + 2 * r;
        tasks.push_back({&a.self[r], &lists[r], &lists[h], &lists[h + 1]});
    }
    // The fits side by side, each on its share of the threads: each fit's
    // result does not depend on its threads, so neither does the analysis.
    const int each = std::max(1, threads / static_cast<int>(tasks.size()));
    sideBySide(tasks.size(), threads, [&](size_t t) {
        tasks[t].out->idr = oracleIdr(*tasks[t].oracle, *tasks[t].x, *tasks[t].y, threshold, each);
    });
    // The strict comparison keeps the earliest pair on a tie.
    for (size_t t = 0; t < a.true_pairs.size(); t++)
        if (a.true_pairs[t].idr.passing > a.true_pairs[a.chosen].idr.passing) a.chosen = t;
    size_t most = 0, fewest = std::numeric_limits<size_t>::max();
    for (const ReplicatePair& p : a.self) {
        most = std::max(most, p.idr.passing);
        fewest = std::min(fewest, p.idr.passing);
    }
    // final() reads `chosen`, so this has to follow the selection above.
    a.nt = a.final().passing;
    a.np = a.pseudo.idr.passing;
    a.rescue_ratio = ratio(a.nt, a.np);
    a.self_consistency_ratio = ratio(most, fewest);
    return a;
}

// Returns copies in a fixed order, which is also the order of the entries in the header lines and
// of the warnings.
std::vector<ReplicatePair> ReplicateAnalysis::all() const
{
    std::vector<ReplicatePair> pairs = true_pairs;
    pairs.push_back(pseudo);
    pairs.insert(pairs.end(), self.begin(), self.end());
    return pairs;
}

bool ReplicateAnalysis::separated() const
{
    const std::vector<ReplicatePair> pairs = all();
    return std::all_of(pairs.begin(), pairs.end(), [](const ReplicatePair& p) { return p.idr.separated; });
}

std::vector<std::pair<std::string, std::string>> ReplicateAnalysis::header() const
{
    // Builds entries such as rep1~rep2:1200, separated by commas.
    auto joined = [](const std::vector<ReplicatePair>& pairs, auto value) {
        std::string text;
        for (const ReplicatePair& p : pairs) text += (text.empty() ? "" : ",") + p.a + "~" + p.b + ":" + value(p);
        return text;
    };
    auto passing = [](const ReplicatePair& p) { return std::to_string(p.idr.passing); };
    auto matched = [](const ReplicatePair& p) { return std::to_string(p.idr.matched); };
    auto model = [](const ReplicatePair& p) { return modelText(p.idr.fit); };
    const std::vector<ReplicatePair> pairs = all();
    return {{"idr_final_pair", true_pairs[chosen].a + "~" + true_pairs[chosen].b},
            {"idr_nt", std::to_string(nt)},
            {"idr_np", std::to_string(np)},
            {"idr_rescue_ratio", number(rescue_ratio, 4)},
            {"idr_self_consistency", joined(self, passing)},
            {"idr_self_consistency_ratio", number(self_consistency_ratio, 4)},
            {"idr_fit", separated() ? "separated" : "unseparated"},
            {"idr_passing", joined(pairs, passing)},
            {"idr_matched", joined(pairs, matched)},
            {"idr_model", joined(pairs, model)}};
}

std::string ReplicateAnalysis::summary() const
{
    std::string self_counts;
    for (const ReplicatePair& p : self) self_counts += (self_counts.empty() ? "" : ", ") + std::to_string(p.idr.passing);
    return "IDR: Nt " + std::to_string(nt) + " (" + true_pairs[chosen].a + " and " + true_pairs[chosen].b + "), Np " +
           std::to_string(np) + ", rescue ratio " + number(rescue_ratio, 2) + "; self-consistency " + self_counts +
           ", ratio " + number(self_consistency_ratio, 2);
}

std::vector<std::string> ReplicateAnalysis::warnings() const
{
    std::vector<std::string> lines;
    // The final pair is recognised below by its labels, since all() hands out copies whose
    // addresses would never match.
    const ReplicatePair& final_pair = true_pairs[chosen];
    for (const ReplicatePair& p : all())
        if (!p.idr.separated)
            lines.push_back("IDR: the fit of " + p.a + " and " + p.b + " (" + std::to_string(p.idr.matched) +
                            " peaks in both) does not tell reproducible peaks from noise: their ranks agree too little, "
                            "or alike throughout; none of their peaks passes" +
                            (p.a == final_pair.a && p.b == final_pair.b ? ", and the reproducible set is empty" : ""));
    return lines;
}

std::string idrPairsName(const std::string& name) { return name + "_idr.tsv"; }

// `pooled` must be the very list, in the same order, that analyseReplicates got as its oracle,
// because the IDR values are looked up by peak position.
void writeIdrPairs(const std::string& path, const ReplicateAnalysis& analysis, const PeakList& pooled,
                   const RunContigs& contigs)
{
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) throw CallError("cannot write " + path + ": " + std::strerror(errno));
    const ReplicatePair& pair = analysis.true_pairs[analysis.chosen];
    std::fprintf(out, "contig\tstart\tend\t%s_rank\t%s_rank\tlocal_idr\tidr\n", pair.a.c_str(), pair.b.c_str());
    for (size_t i = 0; i < pooled.size(); i++) {
        // NaN marks a pooled peak without a partner in both lists; it gets no row.
        if (std::isnan(pair.idr.a[i])) continue;
        const RankedPeak& p = pooled[i];
        // `stop` is the last base inside the peak, so one is added for an exclusive end: 299 is
        // written as 300.
        std::fprintf(out, "%s\t%lld\t%lld\t%s\t%s\t%s\t%s\n", contigs.contigs[static_cast<size_t>(p.contig)].name.c_str(),
                     static_cast<long long>(p.start), static_cast<long long>(p.stop + 1),
                     shortestNumber(pair.idr.a[i]).c_str(), shortestNumber(pair.idr.b[i]).c_str(),
                     shortestNumber(pair.idr.local[i]).c_str(), shortestNumber(pair.idr.global[i]).c_str());
    }
    // The error flag must be read before fclose ends the stream. fclose is tested first so that
    // the file is closed even after a failed write, and because flushing the buffer can itself
    // fail.
    const bool failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || failed) throw CallError("cannot write " + path + ": " + std::strerror(errno));
}
