// The stages of a call, echoed as they start: #1 preparation (and of the
// swapped pair, as a check), #2 candidates and their evidence, #3 scores and
// q-values, #4 the files, #5 the coverage tracks when asked for; the files
// are renamed into place together at the end.
#include "call.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "assay.h"
#include "brenvik.h"
#include "broad_call.h"
#include "broad_files.h"
#include "chunks.h"
#include "coverage_tracks.h"
#include "failure.h"
#include "held_warnings.h"
#include "interrupt.h"
#include "outdir.h"
#include "pair_evidence.h"
#include "peak_files.h"
#include "prep.h"
#include "read_records.h"
#include "replicates.h"
#include "run_contigs.h"
#include "rundir.h"
#include "self_background.h"
#include "values.h"
#include "worker_pool.h"

namespace {

// ChIP and control binned this alike carry no contrast to call peaks from.
constexpr double ALIKE_CORRELATION = 0.99;

// The file names of one run, all built from its name. The table has the same name in the sharp and
// the broad mode, so a run leaves one or the other, not both.
struct Names {
    std::string name, peaks, summits, table, log, run, broad_peaks, gapped_peaks;
    explicit Names(const std::string& n)
        : name(n), peaks(n + "_peaks.narrowPeak"), summits(n + "_summits.bed"), table(n + "_peaks.tsv"),
          log(n + ".log"), run(n + "_run"), broad_peaks(n + "_peaks.broadPeak"), gapped_peaks(n + "_peaks.gappedPeak")
    {
    }
    // Every name a run may leave, so a run without tracks clears an earlier run's.
    std::vector<std::string> all() const
    {
        // Track names come for every kind and format, whatever this run was asked for.
        std::vector<std::string> names = {peaks, summits, table, log, run, broad_peaks, gapped_peaks};
        for (const std::string& track : allTrackFileNames(name)) names.push_back(track);
        return names;
    }
};

}  // namespace

std::vector<std::string> callFileSuffixes()
{
    // An empty run name leaves just the suffixes, so this list follows Names without being kept by
    // hand.
    std::vector<std::string> suffixes = Names("").all();
    suffixes.push_back(idrPairsName(""));
    suffixes.push_back(relaxedListNames("", 0).back());  // the pooled one; each replicate's is _repN_relaxed
    return suffixes;
}

namespace {

// The engine ends a run through exit(1): clean up there too, in the process
// that owns the directory only (a worker's exit must not touch it), and only
// while the directory's owner is alive (an exception unwinds it first).
OutputDir* exiting_dir = nullptr;
// A forked child inherits both the exit handler and exiting_dir; the process id is what tells it
// apart from the process that made the directory.
pid_t owner = 0;

void abandonOnExit()
{
    if (exiting_dir != nullptr && getpid() == owner) exiting_dir->release();
}

// Points the exit handler at a directory for as long as this object lives. It must be declared
// after the OutputDir it watches: locals are destroyed in reverse order, so the pointer is cleared
// before the directory goes.
struct AbandonOnExit {
    explicit AbandonOnExit(OutputDir& dir)
    {
        static bool registered = false;
        // atexit handlers cannot be withdrawn and each registration runs once more, so a second
        // call in the same process reuses the first one.
        if (!registered) std::atexit(abandonOnExit);
        registered = true;
        exiting_dir = &dir;
        owner = getpid();
    }
    ~AbandonOnExit() { exiting_dir = nullptr; }
};

// Builds the preparation's options for the pooled pair and for each replicate alike, so that they
// differ only in their reads, their directory and what the caller overrides afterwards. chip must
// hold at least one file, for its first element is read unchecked; an empty control gives an empty
// name.
PrepOptions prepOptions(const CallOptions& o, const std::vector<std::string>& chip,
                        const std::vector<std::string>& control, const std::string& dir)
{
    PrepOptions p;
    p.chip = chip[0];
    p.control = control.empty() ? std::string() : control[0];
    p.more_chip.assign(chip.begin() + 1, chip.end());
    if (!control.empty()) p.more_control.assign(control.begin() + 1, control.end());
    p.outdir = dir;
    p.genome = o.genome;
    p.chrom_sizes = o.chrom_sizes;
    // The assay may replace the length the user gave: atac without one takes its default window as
    // both window and fragment length.
    const AssayModel assay = assayModel(o.assay, o.fragment_length);
    p.fragment_length = assay.fragment_length;
    p.insertion_window = assay.insertion_window;
    p.window_size = o.window_size;
    p.mappable = o.mappable;
    p.blacklist = o.blacklist;
    p.min_mapq = o.min_mapq;
    p.format = o.format;
    p.allow_beyond_contig = o.allow_beyond_contig;
    p.threads = threadsToUse(o);
    return p;
}

// Runs a preparation with its warnings held back until it has ended, so they do not land among its
// progress lines. Failures leave here as CallError with the same message.
RunContigs prepare(const PrepOptions& p, Progress& progress)
{
    HeldWarnings warnings;
    PreparedRun prepared;
    try {
        prepared = runPrep(p, progress.stream(), warnings.get());
    } catch (const std::exception& e) {
        // Flushed first so that the lines already written appear before the warnings, which are
        // passed on even on failure because they may explain it.
        std::fflush(progress.stream());
        warnings.passOn(progress);
        throw CallError(e.what());
    }
    std::fflush(progress.stream());
    warnings.passOn(progress);
    return runContigsOf(prepared);
}

// The FDR cut-offs at which the number of calls is recorded, so a reader sees
// how the call set grows with the cut-off without running again.
constexpr double FDR_GRID[] = {1e-5, 1e-4, 1e-3, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1};

// Counts with the same Cutoff::passes that selects the reported peaks, so the counts and the
// selection cannot disagree on a borderline score.
size_t callsAt(const std::vector<Score>& scores, const Cutoff& cutoff)
{
    return static_cast<size_t>(std::count_if(scores.begin(), scores.end(), [&](const Score& x) { return cutoff.passes(x); }));
}

Cutoff cutoffOf(const CallOptions& o)
{
    Cutoff c;
    // A p-value of zero or less means none was given, and the FDR then holds.
    c.on_p = o.pvalue > 0;  // the p-value cut-off, when given, in place of the FDR
    c.value = c.on_p ? o.pvalue : o.fdr;
    return c;
}

std::string cutoffText(const Cutoff& c) { return (c.on_p ? "p <= " : "q <= ") + shortestNumber(c.value); }

// "cut-off:calls" pairs joined by commas.
std::string callsOverGrid(const std::vector<Score>& scores)
{
    std::string text;
    // The grid is always on q-values (on_p is false), even in a run whose own cut-off is on p.
    for (double fdr : FDR_GRID)
        text += (text.empty() ? "" : ",") + shortestNumber(fdr) + ":" + std::to_string(callsAt(scores, Cutoff{false, fdr}));
    return text;
}

// Scores in the order of the pair's candidates, so one index serves both, and how many of them
// pass the cut-off.
struct Scored {
    std::vector<Score> scores;
    size_t passing = 0;
};

// Scores every candidate of a pair, then corrects them together. The q-values depend on the whole
// set of p-values, so they are assigned after the parallel part, and passing is counted only after
// that.
Scored score(const PairEvidence& pair, const Cutoff& cutoff, int threads)
{
    Scored s;
    Background b = pair.background();
    s.scores.resize(pair.candidates.size());
    forChunks(pair.candidates.size(), threads, [&](size_t, size_t first, size_t last) {
        for (size_t i = first; i < last; i++) s.scores[i] = scoreRegion(pair.candidates[i], b);
    });
    assignQValues(s.scores, b.tests);
    s.passing = callsAt(s.scores, cutoff);
    return s;
}

std::string fixed(double value, int digits)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
    return buffer;
}

// The broad mode's lines of the header, after the sharp calls' own.
HeaderLines domainHeader(const PairEvidence& pair, const DomainCalls& domains, const DomainCalls* swapped)
{
    // These are the default domain settings, not those handed to collectEvidence. The text is true
    // because runCall leaves settings.domains untouched; a change there must reach this line too.
    const DomainSettings d = EvidenceSettings().domains;
    char method[256];
    std::snprintf(method, sizeof method,
                  "maximal runs of %d bp bins scored for %gx enrichment over the local control (strong parts %gx, "
                  "runs of log-likelihood ratio >= %g); each a Poisson test as a whole; Benjamini-Hochberg over %.0f tests",
                  d.bin, d.fold, d.strong_fold, d.least_score, pair.background().tests);
    return {{"mode", "broad"},
            {"domain_method", method},
            {"domain_candidates", std::to_string(pair.domains.size())},
            {"domains", std::to_string(domains.passing)},
            {"domains_at_fdr", callsOverGrid(domains.scores)},
            {"swapped_domains", swapped != nullptr ? std::to_string(swapped->passing) : "-"}};
}

}  // namespace

// Carries one call from the reads to the finished files. Everything is written under out.temp()
// and takes its final name only in out.commit(), so a throw or an exit on the way publishes
// nothing. Many locals point into earlier ones (runs into run and swapped, peaks into run.contigs,
// domains into pairs), so those must keep their place and size until the files are written.
void runCall(const CallOptions& o, const std::string& command_line, Progress& progress)
{
    const Names n(o.name);
    const int threads = threadsToUse(o);
    const bool no_control = o.control.empty();
    const bool swap_check = o.swap_check && !no_control;  // there is no pair to swap without a control
    std::vector<std::string> names = n.all();
    // One name per replicate and the pooled one last; the writing loop below indexes it in that
    // order.
    const std::vector<std::string> relaxed_names = relaxedListNames(o.name, o.chip_groups.size());
    if (o.replicates) names.insert(names.end(), relaxed_names.begin(), relaxed_names.end());
    if (o.replicates) names.push_back(idrPairsName(o.name));
    watchParent(o.parent_pid);
    // An earlier replicate analysis of this name may have had more replicates, or this run none.
    OutputDir out(o.outdir, names, unwrittenEntries, "--outdir",
                  [&](const std::string& file) { return isReplicateOutput(o.name, file); });
    // Stands right after out so that it is destroyed before it.
    AbandonOnExit on_exit(out);
    FILE* log = std::fopen(out.temp(n.log).c_str(), "w");
    if (log == nullptr) throw CallError("cannot write " + out.temp(n.log) + ": " + std::strerror(errno));
    progress.logTo(log);
    progress.line(std::string("brenvik call ") + BRENVIK_VERSION + ": " + command_line);

    progress.line("#1 preparing the reads into " + out.final(n.run) +
                  (swap_check ? ", and with ChIP and control swapped for the check" : ""));
    // The preparation always goes into the temporary directory, and moves to its final name only
    // when keep_run adds it to the finished files.
    PrepOptions prep = prepOptions(o, o.chip, o.control, out.temp(n.run));
    prep.control_signal = swap_check;  // the swapped pair from the same directory
    // The replicates' preparations replay the reads the pooled one read: each file is read once.
    auto records = o.replicates ? std::make_unique<ReadRecords>() : nullptr;
    prep.records = records.get();
    // The pooled preparation must come first: it fills the records that the replicates replay, and
    // it settles the fragment length they take over.
    RunContigs run = prepare(prep, progress);
    for (const std::string& w : run.warnings) progress.warning(w);
    if (o.assay == "atac")
        progress.line("assay atac: " + std::to_string(run.chip_reads) + " Tn5 insertions (each 5' end, +4/-5), each in a " +
                      std::to_string(run.fragment_length) + "-bp window; duplicate insertions removed; the two of a "
                      "pair count as one event in the tests");
    if (o.assay == "cutandrun") progress.line("assay cutandrun: pairs as their fragments; duplicates kept");
    if (no_control)
        progress.line(std::string("no control: the background is the ChIP's own flanks and genome-wide density, which "
                                  "cannot correct copy-number gains or open-chromatin bias") +
                      (o.swap_check ? "; the swapped-pair check does not apply" : ""));
    RunContigs swapped;
    // Made from the prepared run without preparing again, which is why control_signal had to be
    // set before.
    if (swap_check) swapped = swappedRun(run);
    const std::vector<ReplicateCall> replicate_calls = o.replicates ? replicateCalls(o) : std::vector<ReplicateCall>();
    if (o.replicates)
        progress.line("#1 preparing the " + std::to_string(replicate_calls.size()) +
                      " replicates and seeded halves (pseudo-replicates) beside it");
    // The lambda prepares one replicate or half, with its control or without. Each variant needs
    // its own directory: label X gives NAME_run_X with the control and NAME_run_X_chip without.
    const std::vector<RunContigs> replicate_runs = prepareReplicateRuns(replicate_calls, run, [&](const ReplicateCall& c,
                                                                                                 bool with_control) {
        PrepOptions p = prepOptions(o, c.chip, with_control ? c.control : std::vector<std::string>(),
                                    out.temp(n.run + "_" + c.label + (with_control ? "" : "_chip")));
        // Overrides what prepOptions took from the assay and the user's options.
        p.fragment_length = run.fragment_length;  // lists ranked against each other: one fragment length
        p.chip_half = c.half;
        p.split_seed = c.seed;
        p.records = records.get();
        FILE* quiet = std::fopen("/dev/null", "w");  // the pooled preparation's lines say it all
        if (quiet == nullptr) throw CallError(std::string("cannot open /dev/null: ") + std::strerror(errno));
        PreparedRun prepared;
        try {
            prepared = runPrep(p, quiet, quiet);  // its warnings are the pooled preparation's, said once
        } catch (const std::exception& e) {
            // Nothing closes a plain FILE on unwinding, so it is closed here as well as on the
            // normal path.
            std::fclose(quiet);
            throw CallError(e.what());
        }
        std::fclose(quiet);
        return runContigsOf(prepared);
    }, threads);
    // No preparation follows, so the recorded reads are let go before the evidence is collected.
    records.reset();

    progress.line("#2 candidate regions of " + std::to_string(run.contigs.size()) + " contigs" +
                  (swap_check ? ", and of the swapped pair" : ""));
    EvidenceSettings settings;
    settings.max_duplicates = o.max_duplicates;
    settings.threads = threads;
    settings.call_summits = o.call_summits;
    const AssayModel model = assayModel(o.assay, o.fragment_length);
    settings.extent_divisor = model.extent_divisor;
    settings.summit_divisor = model.summit_divisor;
    settings.broad = o.broad;
    // The order here fixes the indexes into pairs: 0 is the forward pair, 1 the swapped one when
    // checked, and the replicates follow. first_replicate is therefore 2 with the swap check and 1
    // without.
    std::vector<const RunContigs*> runs = {&run};
    if (swap_check) runs.push_back(&swapped);
    const size_t first_replicate = runs.size();
    for (const RunContigs& r : replicate_runs) runs.push_back(&r);
    std::vector<PairEvidence> pairs = collectEvidence(runs, settings, progress);
    // Both loops cover every pair, the swapped one and the replicates too, and use the pooled
    // run's fragment sizes. They must run before the first score() so that all pairs are tested
    // under the same model.
    if (o.assay == "atac")
        for (PairEvidence& p : pairs) p.paired_lengths = pairedLengths(run.fragment_sizes);
    // A fragment_sizes of "-" means there were no pairs to measure. Whole fragments say nothing
    // about strand, so the pairs are marked strandless.
    if (o.assay != "atac" && run.fragment_sizes != "-")  // ATAC's insertions keep their strands
        for (PairEvidence& p : pairs) p.strandless = true;
    const PairEvidence& forward = pairs[0];
    if (forward.figures.blacklisted > 0)
        progress.line(std::to_string(forward.figures.blacklisted) + " candidate regions overlap the blacklist: not reported");
    if (forward.figures.unmappable > 0 || forward.figures.cut_to_mappable > 0)
        progress.line(std::to_string(forward.figures.unmappable) + " candidate regions lie outside the mappable ones: not "
                      "reported; " + std::to_string(forward.figures.cut_to_mappable) + " cut to their mappable part");
    if (forward.figures.contigs_without_chip > 0)
        progress.warning(std::to_string(forward.figures.contigs_without_chip) + " of " +
                         std::to_string(run.contigs.size()) + " contigs hold no ChIP read: nothing called there");
    const double correlation = forward.figures.correlation();
    // The same file list on both sides counts as alike whatever the correlation says. It only
    // warns: the run goes on and writes its files.
    bool alike = !no_control && (correlation >= ALIKE_CORRELATION || o.chip == o.control);
    if (alike)
        progress.warning("ChIP and control look alike (correlation " + fixed(correlation, 4) +
                         " in 10 kb bins): no enrichment can be called against this control");

    const Cutoff cutoff = cutoffOf(o);
    Scored forward_scores = score(forward, cutoff, threads);
    // Scored at the same cut-off as the forward pair, or the two counts could not be compared.
    // Only the count is kept.
    const size_t swapped_calls = swap_check ? score(pairs[1], cutoff, threads).passing : 0;

    progress.line("#3 scores and q-values of " + std::to_string(forward.candidates.size()) + " candidates");
    // For each entry of the pooled list, the index of the candidate it came from; the list need
    // not hold every candidate.
    std::vector<size_t> pooled_source;
    const PeakList pooled_list = o.replicates ? relaxedList(run, forward, forward_scores.scores, run, &pooled_source)
                                              : PeakList();
    std::vector<PeakList> replicate_lists;
    std::vector<std::vector<Score>> replicate_scores;
    // Each replicate's scores are kept beside its list, as the relaxed files are written from them
    // later.
    for (size_t r = 0; r < replicate_runs.size(); r++) {
        replicate_scores.push_back(score(pairs[first_replicate + r], cutoff, threads).scores);
        replicate_lists.push_back(relaxedList(replicate_runs[r], pairs[first_replicate + r], replicate_scores.back(), run));
    }
    ReplicateAnalysis replicates;
    // Candidates outside the pooled list keep an IDR of 1, so they are dropped unless the IDR
    // cut-off is itself 1. Without replicates both vectors are empty and must not be indexed.
    std::vector<double> idr_of(o.replicates ? forward.candidates.size() : 0, 1.0), local_idr_of = idr_of;
    if (o.replicates) {
        replicates = analyseReplicates(pooled_list, replicate_lists, o.chip_groups.size(), o.idr, threads);
        for (size_t k = 0; k < pooled_source.size(); k++) {
            // Carries the results from list order back to candidate order: if pooled_source[0] is
            // 7, global[0] belongs to candidate 7.
            idr_of[pooled_source[k]] = replicates.final().global[k];
            local_idr_of[pooled_source[k]] = replicates.final().local[k];
        }
        progress.line(replicates.summary());
    }
    std::vector<Call> peaks;
    std::vector<PeakIdr> peak_idr;
    int64_t in_peaks = 0;
    for (size_t i = 0; i < forward.candidates.size(); i++) {
        // With replicates the IDR alone decides and the p or q cut-off is not consulted; an IDR
        // equal to the cut-off is kept. Without them, a cut-off of 1 reports every candidate, even
        // one that passes() would refuse.
        if (o.replicates ? idr_of[i] > o.idr : cutoff.value < 1 && !cutoff.passes(forward_scores.scores[i])) continue;
        peaks.push_back({&run.contigs[forward.candidates[i].contig].name, forward.candidates[i],
                         forward_scores.scores[i]});
        // Pushed together with the peak, so that peak_idr[k] belongs to peaks[k] in the table.
        if (o.replicates) peak_idr.push_back({local_idr_of[i], idr_of[i]});
        in_peaks += forward.candidates[i].chip;
    }
    // Candidates at the cut-off, which can differ from the number reported: with replicates the
    // IDR chose the peaks, and at a cut-off of 1 all are reported.
    const size_t calls = forward_scores.passing;
    progress.line(std::to_string(calls) + " regions at " + cutoffText(cutoff) + "; " + std::to_string(peaks.size()) +
                  " reported");
    if (swap_check)
        progress.line("check: " + std::to_string(swapped_calls) + " calls with ChIP and control swapped (" +
                      (calls > 0 ? fixed(100.0 * swapped_calls / calls, 2) : std::string("-")) +
                      " % of the forward calls; an estimate of the false ones)");

    DomainCalls domains, swapped_domains;
    if (o.broad) {
        // Domains are cut at the FDR even when the sharp calls use a p-value. The sharp peaks
        // passed in are the reported ones, so with replicates only those within the IDR become
        // blocks.
        domains = callDomains(forward, run, peaks, o.fdr, threads);
        progress.line(std::to_string(domains.passing) + " broad domains at q <= " + fixed(o.fdr, 4) + " of " +
                      std::to_string(forward.domains.size()) + " candidates; " + std::to_string(domains.reported.size()) +
                      " reported");
        if (o.swap_check) {
            swapped_domains = callDomains(pairs[1], swapped, {}, o.fdr, threads);
            progress.line("check: " + std::to_string(swapped_domains.passing) +
                          " broad domains with ChIP and control swapped");
        }
    }

    progress.line("#4 writing " + out.final(n.peaks) + " and the other files");
    // The header is collected in full before either table is written, since it goes at the top of
    // the file. Its order here is the order of the lines.
    HeaderLines header = {{"version", BRENVIK_VERSION}, {"command", command_line}};
    for (const auto& s : settingsOf(o)) header.push_back(s);
    header.push_back({"fragment_length_used", std::to_string(run.fragment_length)});
    header.push_back({"fragment_length_source", run.fragment_length_source});
    header.push_back({"nsc", run.nsc});
    header.push_back({"rsc", run.rsc});
    header.push_back({"cross_correlation", run.cross_correlation});
    header.push_back({"fragment_sizes", run.fragment_sizes});
    header.push_back({"count_dispersion", shortestNumber(dispersionOver(forward.background(), run.fragment_length))});
    header.push_back({"fdr_method", "Benjamini-Hochberg over " + shortestNumber(forward.background().tests) +
                                        " tests (mappable genome / " + std::to_string(BASES_PER_TEST) +
                                        " bp); Poisson against the " +
                                        (no_control ? "ChIP's own flanks (no control)" : "local control")});
    if (no_control)
        header.push_back({"background", "no control: the ChIP's flanks (" + std::to_string(SELF_FLANKS[0]) + " and " +
                                            std::to_string(SELF_FLANKS[1]) +
                                            " bp) and genome-wide density; copy-number gains and open-chromatin "
                                            "bias are not corrected"});
    header.push_back({"chip_reads", std::to_string(run.chip_reads)});
    header.push_back({"control_reads", std::to_string(run.control_reads)});
    header.push_back({"chip_fragments", std::to_string(forward.figures.chip_fragments)});
    header.push_back({"control_fragments", std::to_string(forward.figures.control_fragments)});
    header.push_back({"chip_duplicates_capped", std::to_string(forward.figures.chip_capped_away)});
    header.push_back({"control_duplicates_capped", std::to_string(forward.figures.control_capped_away)});
    header.push_back({"library_ratio", shortestNumber(forward.background().library_ratio)});
    header.push_back({"candidates", std::to_string(forward.candidates.size())});
    header.push_back({"cutoff", cutoffText(cutoff)});
    header.push_back({"calls", std::to_string(calls)});
    header.push_back({"calls_at_fdr", callsOverGrid(forward_scores.scores)});
    // The share of ChIP fragments in reported peaks: 300 of 1000 gives 0.3. The cast avoids
    // integer division, and a run without fragments gets 0.
    header.push_back({"frip", shortestNumber(forward.figures.chip_fragments > 0 ? double(in_peaks) / forward.figures.chip_fragments : 0)});
    header.push_back({"chip_control_correlation", shortestNumber(correlation)});
    // A count when the check ran, a note when there is no control to swap, and a dash when it was
    // switched off.
    header.push_back({"swapped_calls", swap_check ? std::to_string(swapped_calls) : no_control ? "not applicable (no control)" : "-"});
    // Counts the warnings given so far; one raised while writing the files shows only in the
    // closing line.
    header.push_back({"warnings", std::to_string(progress.warnings())});
    if (o.replicates)
        for (const auto& line : replicates.header()) header.push_back(line);
    for (const auto& [what, count] : run.dropped) header.push_back({"dropped_" + what, std::to_string(count)});
    HeaderContigs contigs;
    for (const RunContig& c : run.contigs) contigs.push_back({c.name, c.length});
    writeNarrowPeak(out.temp(n.peaks), o.name, peaks, threads);
    writeSummits(out.temp(n.summits), o.name, peaks, threads);
    // The names that commit publishes. A file written to the temporary directory but not added
    // here would not be kept, so every later writer adds its own.
    std::vector<std::string> finished = {n.peaks, n.summits, n.table, n.log};
    if (o.broad) {
        for (const auto& line : domainHeader(forward, domains, o.swap_check ? &swapped_domains : nullptr)) header.push_back(line);
        writeBroadPeak(out.temp(n.broad_peaks), o.name, domains.reported, threads);
        writeGappedPeak(out.temp(n.gapped_peaks), o.name, domains.reported, threads);
        writeDomainTable(out.temp(n.table), o.name, domains.reported, header, contigs, threads);
        finished.push_back(n.broad_peaks);
        finished.push_back(n.gapped_peaks);
    } else {
        writePeakTable(out.temp(n.table), o.name, peaks, header, contigs, threads, o.replicates ? &peak_idr : nullptr);
    }
    if (o.replicates) {
        writeIdrPairs(out.temp(idrPairsName(o.name)), replicates, pooled_list, run);
        finished.push_back(idrPairsName(o.name));
        // The last pass is the pooled list. With two groups, r = 0 and 1 are rep1 and rep2 and r =
        // 2 is pooled. r indexes replicate_runs directly, so the true replicates must stand there
        // before the halves.
        for (size_t r = 0; r <= o.chip_groups.size(); r++) {
            const bool is_pooled = r == o.chip_groups.size();
            const RunContigs& from = is_pooled ? run : replicate_runs[r];
            const PairEvidence& evidence = is_pooled ? forward : pairs[first_replicate + r];
            const std::vector<Score>& scores = is_pooled ? forward_scores.scores : replicate_scores[r];
            std::vector<Call> relaxed;
            for (size_t i = 0; i < evidence.candidates.size(); i++)
                if (!scores[i].strand_rejected && scores[i].log10_p <= std::log10(RELAXED_P))
                    relaxed.push_back({&from.contigs[evidence.candidates[i].contig].name, evidence.candidates[i], scores[i]});
            const std::string label = is_pooled ? "pooled" : "rep" + std::to_string(r + 1);
            writeNarrowPeak(out.temp(relaxed_names[r]), o.name + "_" + label, relaxed, threads);
            finished.push_back(relaxed_names[r]);
        }
    }
    if (!o.tracks.empty()) {
        // Any value other than bigwig gives gzipped bedGraph.
        const TrackFormat format = o.tracks == "bigwig" ? TrackFormat::BigWig : TrackFormat::BedGraphGz;
        const std::vector<TrackKind> kinds = trackKindsNamed(o.track_kinds);
        // Both lists follow the order of kinds, which is how each path finds its track. This names
        // hides the outer one, which out has already taken.
        std::vector<std::string> names, paths;
        std::string shown;
        for (TrackKind kind : kinds) {
            names.push_back(trackFileName(o.name, kind, format));
            paths.push_back(out.temp(names.back()));
            shown += (shown.empty() ? "" : ", ") + out.final(names.back());
        }
        progress.line("#5 coverage tracks " + shown);
        // The tracks are scaled by the same background and fragment count as the calls, so both
        // rest on the same figures.
        const TrackScales scales{forward.background(), static_cast<double>(forward.figures.chip_fragments),
                                 forward.self_background};
        writeCoverageTracks(run, scales, o.max_duplicates, kinds, format, paths, threads);
        finished.insert(finished.end(), names.begin(), names.end());
    }
    // Only the pooled directory can be kept; those of the replicates are left to abandon().
    if (o.keep_run) finished.push_back(n.run);
    progress.line("done: " + std::to_string(peaks.size()) + " peaks in " + out.final(n.peaks) +
                  (progress.warnings() > 0 ? " (" + std::to_string(progress.warnings()) + " warnings above)" : ""));
    // Detached before the log is closed, so that no later line goes to a closed file; the closing
    // line above has to come before this.
    progress.logTo(nullptr);
    // Read before fclose, after which the stream may not be touched. fclose can fail as well, when
    // its last buffered bytes do not fit, so both are checked.
    bool log_failed = std::ferror(log) != 0;  // a line that did not fit on the disk
    if (std::fclose(log) != 0 || log_failed) throw CallError("cannot write " + out.temp(n.log) + ": " + std::strerror(errno));
    // Comes after the log is closed, so that the log is complete when it takes its final name and
    // a failed write stops the run before anything is published.
    out.commit(finished);
    out.abandon();  // the run directories not kept
}
