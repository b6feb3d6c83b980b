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
#include <climits>
#include <filesystem>
#include <malloc.h>
#include <set>
#include <tuple>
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
#include "layout.h"
#include "outdir.h"
#include "pair_evidence.h"
#include "peak_files.h"
#include "prep.h"
#include "read_records.h"
#include "replicates.h"
#include "rundir.h"
#include "run_contigs.h"
#include "self_background.h"
#include "shared_input.h"
#include "values.h"
#include "worker_pool.h"

namespace {

// ChIP and control binned this alike carry no contrast to call peaks from.
constexpr double ALIKE_CORRELATION = 0.99;

// Bare file names built from the run's name, with no directory: OutputDir's temp() and final()
// turn them into paths. For the name x, peaks is x_peaks.narrowPeak and run is x_run. The table
// name serves both modes: a broad run writes its domain table there, a sharp run its peak table.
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
        std::vector<std::string> names = {peaks, summits, table, log, run, broad_peaks, gapped_peaks};
        for (const std::string& track : allTrackFileNames(name)) names.push_back(track);
        return names;
    }
};

}  // namespace

// The suffixes come from the constructor that makes the real names, so a file listed in
// Names::all() shows up here too. The IDR pairs and the relaxed lists are not part of Names and
// have to be added by hand.
std::vector<std::string> callFileSuffixes()
{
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
// Process id of the one that built the AbandonOnExit. A forked worker inherits a copy of both
// globals, and comparing its own id with this one keeps its exit from releasing the parent's
// directory.
pid_t owner = 0;

void abandonOnExit()
{
    // exit() does not unwind the stack, so the OutputDir that is a local of runCall is not
    // destroyed on that path and has to be released here.
    if (exiting_dir != nullptr && getpid() == owner) exiting_dir->release();
}

// Points the exit handler at a directory for as long as this object lives. Declare it after the
// OutputDir it watches: locals are destroyed in reverse order, so the pointer is cleared before
// the directory goes.
struct AbandonOnExit {
    explicit AbandonOnExit(OutputDir& dir)
    {
        // atexit handlers cannot be taken back and would run once per registration, so the handler
        // is registered a single time and later objects just change the directory and owner it
        // looks at.
        static bool registered = false;
        if (!registered) std::atexit(abandonOnExit);
        registered = true;
        exiting_dir = &dir;
        owner = getpid();
    }
    ~AbandonOnExit() { exiting_dir = nullptr; }
};

// Translates the call's options into those of one preparation, for whichever ChIP and control
// files are passed: the pooled set or one replicate's. The first file goes into the main field and
// the others into the more_ list, so a, b, c become chip = a and more_chip = {b, c}. chip must
// hold at least one file; control may be empty.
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
    // The fragment length and the insertion window are taken from the assay's model, not straight
    // from the options. findCandidates asks for the same model to get its divisors, so the two
    // calls must keep the same arguments.
    const AssayModel assay = assayModel(o.assay, o.fragment_length);
    p.fragment_length = assay.fragment_length;
    p.insertion_window = assay.insertion_window;
    p.fragment_copies = fragmentCopies(o.assay, o.max_duplicates);
    p.window_size = o.window_size;
    p.mappable = o.mappable;
    p.blacklist = o.blacklist;
    p.min_mapq = o.min_mapq;
    p.format = o.format;
    p.allow_beyond_contig = o.allow_beyond_contig;
    p.threads = threadsToUse(o);
    // The contig jobs take the reads in memory; files only for a run directory kept.
    p.hold_reads = true;
    p.read_files = p.signal_files = o.keep_run;
    return p;
}

// Runs one preparation with its warnings held apart from its progress lines. The stream is flushed
// before the warnings are passed on, so they come out after the lines already written. A failure
// takes the same two steps before it becomes a CallError, so the warnings that led up to it are
// still shown.
RunContigs prepare(const PrepOptions& p, Progress& progress)
{
    HeldWarnings warnings;
    PreparedRun prepared;
    try {
        prepared = runPrep(p, progress.stream(), warnings.get());
    } catch (const std::exception& e) {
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

// Counts scores, one per candidate, so a peak with three summit lines that all pass adds three.
size_t callsAt(const std::vector<Score>& scores, const Cutoff& cutoff)
{
    return static_cast<size_t>(std::count_if(scores.begin(), scores.end(), [&](const Score& x) { return cutoff.passes(x); }));
}

// A p-value of 0 or less counts as not given. With pvalue 1e-5 and fdr 0.05 the cut-off is 1e-5 on
// p and the FDR plays no part in it; with pvalue 0 it is 0.05 on q.
Cutoff cutoffOf(const CallOptions& o)
{
    Cutoff c;
    c.on_p = o.pvalue > 0;  // the p-value cut-off, when given, in place of the FDR
    c.value = c.on_p ? o.pvalue : o.fdr;
    return c;
}

std::string cutoffText(const Cutoff& c) { return (c.on_p ? "p <= " : "q <= ") + shortestNumber(c.value); }

// "cut-off:calls" pairs joined by commas.
std::string callsOverGrid(const std::vector<Score>& scores)
{
    // The cut-offs made here have on_p false, so the grid is one of q-values even in a run whose
    // own cut-off is on p.
    std::string text;
    for (double fdr : FDR_GRID)
        text += (text.empty() ? "" : ",") + shortestNumber(fdr) + ":" + std::to_string(callsAt(scores, Cutoff{false, fdr}));
    return text;
}

// scores runs parallel to the candidates of the pair it was made from: index i means the same
// region in both. Later steps look scores up by candidate index, so neither may be sorted or
// filtered alone.
struct Scored {
    std::vector<Score> scores;
    size_t passing = 0;
};

// Works in three steps that cannot trade places: a score for each candidate, then q-values, which
// depend on all the p-values of the pair together, then the count of those passing, which may need
// the q-values. The vector gets its full size first, so the threads write to separate elements and
// need no lock.
Scored score(const PairEvidence& pair, const Cutoff& cutoff, int threads)
{
    Scored s;
    Background b = pair.background();
    s.scores.resize(pair.candidates.size());
    forChunks(pair.candidates.size(), threads, [&](size_t, size_t first, size_t last) {
        for (size_t i = first; i < last; i++) s.scores[i] = scoreRegion(pair.candidates[i], b);
    });
    std::vector<size_t> peak_of(pair.candidates.size());  // a peak's summit lines lie side by side
    for (size_t i = 0; i < peak_of.size(); i++) {
        // Numbers each candidate by the first one of its peak, comparing with the neighbour before
        // it. Extents A, A, B, B, B give 0, 0, 2, 2, 2. This works just as long as the lines of
        // one peak are adjacent; a sort by score beforehand would split them into separate groups.
        const Evidence &e = pair.candidates[i], *before = i > 0 ? &pair.candidates[i - 1] : nullptr;
        const bool same = before != nullptr && before->contig == e.contig && before->start == e.start && before->stop == e.stop;
        peak_of[i] = same ? peak_of[i - 1] : i;
    }
    // forChunks has joined its threads by now, so the scores are complete. b.tests is the number
    // of tests taken from the pair's background, which need not equal the number of candidates.
    assignQValues(s.scores, b.tests, peak_of);
    s.passing = callsAt(s.scores, cutoff);
    return s;
}

// Prints with a set number of decimals, for lines meant to be read: 0.99312 with 2 digits gives
// 0.99. The header's numbers mostly go through shortestNumber instead.
std::string fixed(double value, int digits)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
    return buffer;
}

// The broad mode's lines of the header, after the sharp calls' own.
HeaderLines domainHeader(const PairEvidence& pair, const DomainCalls& domains, const DomainCalls* swapped)
{
    // The settings shown are the defaults. findCandidates leaves settings.domains untouched, so
    // they are the ones the domains were found with; if it ever changes them, this text has to be
    // given the changed ones.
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

// What every stage of one call works with.
struct CallContext {
    // Borrows the options, names, directory and progress of runCall, so it must not outlive that
    // call. Its swap_check is true just when the check was asked for and there is a control.
    const CallOptions& o;
    const Names& n;
    const OutputDir& out;
    Progress& progress;
    int threads;
    bool no_control, swap_check;  // there is no pair to swap without a control
    std::string shared_input;     // a file read as both ChIP and control, "" when none
};

// #1: the preparations, of the pair (its swapped twin read from the same
// directory) and of the replicates.
struct Prepared {
    // swapped stays default-made unless the swapped pair is checked. replicate_runs keeps the
    // order of replicateCalls, and writeReplicateFiles counts on its first chip_groups.size()
    // entries being the replicates themselves, with the halves after them.
    RunContigs run, swapped;
    std::vector<RunContigs> replicate_runs;
};

// The pooled preparation's own lines, once it is done.
void reportPreparation(const CallContext& c, const RunContigs& run)
{
    // A negative chip_duplicate_fragments means there is no count of duplicate fragments to
    // report, so both assay messages test for >= 0 before they print it. A count of 0 is a result
    // and is printed.
    const CallOptions& o = c.o;
    Progress& progress = c.progress;
    for (const std::string& w : run.warnings) progress.warning(w);
    if (o.assay == "atac")
        progress.line("assay atac: " + std::to_string(run.chip_reads) + " Tn5 insertions (each 5' end, +4/-5), each in a " +
                      std::to_string(run.fragment_length) + "-bp window; duplicates removed (" +
                      (run.chip_duplicate_fragments >= 0
                           ? std::to_string(run.chip_duplicate_fragments) + " copies of paired fragments, same start and end"
                           : std::string("single reads: one insertion per position and strand")) +
                      "); the two of a pair count as one event in the tests");
    if (o.assay == "cutandrun")
        progress.line(run.chip_duplicate_fragments >= 0
                          ? "assay cutandrun: pairs as their fragments; " +
                                std::to_string(run.chip_duplicate_fragments) + " copies of fragments beyond " +
                                std::to_string(o.max_duplicates) + " of each removed"
                          : std::string("assay cutandrun: pairs as their fragments; duplicates kept"));
    if (c.no_control)
        progress.line(std::string("no control: the background is the ChIP's own flanks and genome-wide density, which "
                                  "cannot correct copy-number gains narrower than " + std::to_string(SELF_WIDE_FLANK) +
                                  " bp or too sparse for its blocks, open-chromatin bias or sticky spots under a peak") +
                      (o.swap_check ? "; the swapped-pair check does not apply" : ""));
}

// Prepares the pooled reads first, since the rest leans on them: the swapped pair is derived from
// that run, and the replicates take over its fragment length and replay its records.
Prepared prepareReads(const CallContext& c)
{
    const CallOptions& o = c.o;
    const Names& n = c.n;
    Progress& progress = c.progress;
    Prepared prepared;
    RunContigs& run = prepared.run;
    progress.line("#1 preparing the reads into " + c.out.final(n.run) +
                  (c.swap_check ? ", and with ChIP and control swapped for the check" : ""));
    PrepOptions prep = prepOptions(o, o.chip, o.control, c.out.temp(n.run));
    prep.control_signal = c.swap_check;  // the swapped pair from the same directory
    // The replicates' preparations replay the reads the pooled one read: each file is read once.
    auto records = o.replicates ? std::make_unique<ReadRecords>() : nullptr;
    // A borrowed pointer, null without replicates. The records have to stay alive until
    // prepareReplicateRuns has returned, as each replicate's options point at them too; they are
    // freed when this function ends.
    prep.records = records.get();
    run = prepare(prep, progress);
    reportPreparation(c, run);
    // Derived from the finished run, so checking the swapped pair costs no second reading of the
    // files. It relies on control_signal having been set before the preparation.
    if (c.swap_check) prepared.swapped = swappedRun(run);
    const std::vector<ReplicateCall> replicate_calls = o.replicates ? replicateCalls(o) : std::vector<ReplicateCall>();
    if (o.replicates)
        progress.line("#1 preparing the " + std::to_string(replicate_calls.size()) +
                      " replicates and seeded halves (pseudo-replicates) beside it");
    // prepareReplicateRuns chooses which replicates to prepare and whether with their control or
    // from the ChIP alone; this callback makes one of them. The ChIP-only preparation gets _chip
    // at the end of its directory name, so it can stand beside the one with control under the same
    // label.
    prepared.replicate_runs = prepareReplicateRuns(replicate_calls, run, [&](const ReplicateCall& r,
                                                                               bool with_control) {
        PrepOptions p = prepOptions(o, r.chip, with_control ? r.control : std::vector<std::string>(),
                                    c.out.temp(n.run + "_" + r.label + (with_control ? "" : "_chip")));
        p.fragment_length = run.fragment_length;  // lists ranked against each other: one fragment length
        p.chip_half = r.half;
        p.split_seed = r.seed;
        p.records = records.get();
        FILE* quiet = std::fopen("/dev/null", "w");  // the pooled preparation's lines say it all
        if (quiet == nullptr) throw CallError(std::string("cannot open /dev/null: ") + std::strerror(errno));
        PreparedRun made;
        try {
            made = runPrep(p, quiet, quiet);  // its warnings are the pooled preparation's, said once
        } catch (const std::exception& e) {
            std::fclose(quiet);
            throw CallError(e.what());
        }
        std::fclose(quiet);
        return runContigsOf(made);
    }, c.threads);
    return prepared;
}

// The memory a stage freed handed back, so the worker processes forked next
// (which start with a copy of the caller's pages) and the stages after it
// do not carry it.
void handBackFreed() { malloc_trim(0); }

// The reads held for the contig jobs, freed once no later stage needs them.
void releaseReads(Prepared& prepared)
{
    // The pooled run, its swapped twin and the replicates are all cleared before the heap is
    // trimmed, as malloc_trim can give back just what has already been freed. Contigs, names and
    // figures stay usable afterwards.
    for (RunContigs* run : {&prepared.run, &prepared.swapped}) run->chip_held = run->control_held = nullptr;
    for (RunContigs& run : prepared.replicate_runs) run.chip_held = run.control_held = nullptr;
    handBackFreed();
}

// #2: the candidates and their evidence, of every pair: the forward one
// first, then the swapped one when checked, then the replicates.
struct Candidates {
    // Index 0 is the forward pair and the swapped one, if checked, is index 1. With the check and
    // 4 replicate runs there are 6 pairs, the replicates at 2 to 5; without it there are 5, the
    // replicates at 1 to 4. Go through first_replicate rather than a fixed index.
    std::vector<PairEvidence> pairs;
    size_t first_replicate = 1;
    double correlation = 0;  // of ChIP and control in 10 kb bins

    const PairEvidence& forward() const { return pairs[0]; }
};

// Gathers all the runs into one list for a single collectEvidence call, then marks the resulting
// pairs with what the scoring has to know about the assay. Lines and warnings are given for the
// forward pair alone, so the figures of the swapped pair and the replicates do not mix into them.
Candidates findCandidates(const CallContext& c, const Prepared& prepared)
{
    const CallOptions& o = c.o;
    Progress& progress = c.progress;
    const RunContigs& run = prepared.run;
    progress.line("#2 candidate regions of " + std::to_string(run.contigs.size()) + " contigs" +
                  (c.swap_check ? ", and of the swapped pair" : ""));
    EvidenceSettings settings;
    settings.max_duplicates = o.max_duplicates;
    settings.threads = c.threads;
    settings.call_summits = o.call_summits;
    const AssayModel model = assayModel(o.assay, o.fragment_length);
    settings.extent_divisor = model.extent_divisor;
    settings.summit_divisor = model.summit_divisor;
    settings.broad = o.broad;
    // The list holds pointers into prepared, so the runs must stay where they are until
    // collectEvidence is done. Its results are matched to the runs by position.
    std::vector<const RunContigs*> runs = {&run};
    if (c.swap_check) runs.push_back(&prepared.swapped);
    Candidates found;
    // Taken before the replicates are appended, so it is 1, or 2 when the swapped pair is in the
    // list.
    found.first_replicate = runs.size();
    for (const RunContigs& r : prepared.replicate_runs) runs.push_back(&r);
    found.pairs = collectEvidence(runs, settings, progress);
    // The lengths come from the pooled run and are set on all the pairs, replicates included. This
    // has to happen before callPeaks, which scores the pairs.
    if (o.assay == "atac")
        for (PairEvidence& p : found.pairs) p.paired_lengths = pairedLengths(run.fragment_sizes);
    // A value of "-" means no fragment sizes were recorded, as with single reads. Where there are
    // sizes, a read pair was counted as one fragment, which covers both strands and so has no
    // strand of its own to compare.
    if (o.assay != "atac" && run.fragment_sizes != "-")  // ATAC's insertions keep their strands
        for (PairEvidence& p : found.pairs) p.strandless = true;
    const PairEvidence& forward = found.forward();
    if (forward.figures.blacklisted > 0)
        progress.line(std::to_string(forward.figures.blacklisted) + " candidate regions overlap the blacklist: not reported");
    if (forward.figures.unmappable > 0 || forward.figures.cut_to_mappable > 0)
        progress.line(std::to_string(forward.figures.unmappable) + " candidate regions lie outside the mappable ones: not "
                      "reported; " + std::to_string(forward.figures.cut_to_mappable) + " cut to their mappable part");
    if (forward.figures.contigs_without_chip > 0)
        progress.warning(std::to_string(forward.figures.contigs_without_chip) + " of " +
                         std::to_string(run.contigs.size()) + " contigs hold no ChIP read: nothing called there");
    found.correlation = forward.figures.correlation();
    // A correlation of 0.9931 reaches the limit of 0.99 and warns, while 0.98 does not unless some
    // file was read as both ChIP and control, which is enough by itself. Without a control there
    // is nothing to compare. This is a warning and the call goes on.
    bool alike = !c.no_control && (found.correlation >= ALIKE_CORRELATION || !c.shared_input.empty());
    if (alike)
        progress.warning("ChIP and control look alike (" +
                         (c.shared_input.empty() ? std::string() : c.shared_input + " is read as both; ") + "correlation " +
                         fixed(found.correlation, 4) + " in 10 kb bins): no enrichment can be called against this control");
    return found;
}

// #3: scores and q-values, the replicates' agreement, the peaks reported.
struct Called {
    // Carries the results from scoring to the writers. replicate_scores follows the order of
    // Prepared::replicate_runs, and peak_idr, filled just with replicates, has one entry for each
    // entry of peaks in the same order.
    Cutoff cutoff;
    Scored forward;
    size_t swapped_calls = 0;
    std::vector<std::vector<Score>> replicate_scores;
    PeakList pooled_list;
    ReplicateAnalysis replicates;
    std::vector<Call> peaks;
    std::vector<PeakIdr> peak_idr;  // with replicates: of each peak
    int64_t in_peaks = 0;           // ChIP fragments in the peaks reported
    DomainCalls domains, swapped_domains;
};

// Scores the pairs, lets the replicates' agreement or the cut-off choose among the forward
// candidates, and collects the chosen ones as peaks in candidate order. The swapped pair is scored
// in the same way as the forward one, so that their counts can be compared.
Called callPeaks(const CallContext& c, const Prepared& prepared, const Candidates& found)
{
    const CallOptions& o = c.o;
    Progress& progress = c.progress;
    const int threads = c.threads;
    const RunContigs& run = prepared.run;
    const PairEvidence& forward = found.forward();
    Called called;
    const Cutoff& cutoff = called.cutoff = cutoffOf(o);
    called.forward = score(forward, cutoff, threads);
    const std::vector<Score>& scores = called.forward.scores;
    // Pair 1 is the swapped one just when the check is on; otherwise that index may belong to a
    // replicate or not exist. The count is kept and the scores are dropped.
    called.swapped_calls = c.swap_check ? score(found.pairs[1], cutoff, threads).passing : 0;

    progress.line("#3 scores and q-values of " + std::to_string(forward.candidates.size()) + " candidates");
    // For each entry of the pooled relaxed list, the index of the forward candidate it came from.
    // Without it the IDR values, which are given per list entry, could not be brought back to the
    // candidates.
    std::vector<size_t> pooled_source;
    if (o.replicates) called.pooled_list = relaxedList(run, forward, scores, run, &pooled_source);
    std::vector<PeakList> replicate_lists;
    for (size_t r = 0; r < prepared.replicate_runs.size(); r++) {
        const PairEvidence& pair = found.pairs[found.first_replicate + r];
        called.replicate_scores.push_back(score(pair, cutoff, threads).scores);
        replicate_lists.push_back(relaxedList(prepared.replicate_runs[r], pair, called.replicate_scores.back(), run));
    }
    // Candidates start at an IDR of 1, and those that did not make the pooled relaxed list stay
    // there. With 5 candidates and pooled_source {1, 3}, candidates 1 and 3 receive values and 0,
    // 2 and 4 keep 1, so an IDR limit below 1 leaves them out. Without replicates both vectors are
    // empty.
    std::vector<double> idr_of(o.replicates ? forward.candidates.size() : 0, 1.0), local_idr_of = idr_of;
    if (o.replicates) {
        // The number of ChIP groups tells the analysis how many of the lists are replicates, as
        // the lists of the halves are passed along with them.
        called.replicates = analyseReplicates(called.pooled_list, replicate_lists, o.chip_groups.size(), o.idr, threads);
        for (size_t k = 0; k < pooled_source.size(); k++) {
            idr_of[pooled_source[k]] = called.replicates.final().global[k];
            local_idr_of[pooled_source[k]] = called.replicates.final().local[k];
        }
        progress.line(called.replicates.summary());
        for (const std::string& w : called.replicates.warnings()) progress.warning(w);
    }
    std::set<std::tuple<int, int, int>> counted;  // extents: the summit lines of one share its fragments
    for (size_t i = 0; i < forward.candidates.size(); i++) {
        // With replicates the IDR alone decides and the p or q cut-off is not consulted: at a
        // limit of 0.05 an IDR of 0.03 is reported and one of 0.2 is skipped. Without them the
        // cut-off decides, except that a cut-off of 1 or more reports all candidates without
        // asking passes().
        if (o.replicates ? idr_of[i] > o.idr : cutoff.value < 1 && !cutoff.passes(scores[i])) continue;
        const Evidence& e = forward.candidates[i];
        // The call keeps a pointer to the contig's name inside run.contigs, so prepared must
        // outlive the peaks and its contigs must not be added to or moved. Releasing the held
        // reads does not touch them.
        called.peaks.push_back({&run.contigs[e.contig].name, e, scores[i]});
        if (o.replicates) called.peak_idr.push_back({local_idr_of[i], idr_of[i]});
        // insert() reports true just the first time an extent is seen. A peak with 240 fragments
        // and three summit lines adds 240 and not 720, which would inflate the frip value in the
        // header.
        if (counted.insert({e.contig, e.peak_start, e.peak_stop}).second) called.in_peaks += e.chip;
    }
    // The two numbers in this line may differ: the first counts the candidates passing the
    // cut-off, the second those reported, which with replicates were chosen by IDR.
    const size_t calls = called.forward.passing;
    progress.line(std::to_string(calls) + " regions at " + cutoffText(cutoff) + "; " +
                  std::to_string(called.peaks.size()) + " reported");
    // 3 swapped calls against 1200 forward ones print as 0.25 %. With no forward calls a dash is
    // printed instead of dividing by zero.
    if (c.swap_check)
        progress.line("check: " + std::to_string(called.swapped_calls) + " calls with ChIP and control swapped (" +
                      (calls > 0 ? fixed(100.0 * called.swapped_calls / calls, 2) : std::string("-")) +
                      " % of the forward calls; an estimate of the false ones)");
    return called;
}

// With --broad, after the peaks: the domains of the pair and of its swapped twin.
void callBroadDomains(const CallContext& c, const Prepared& prepared, const Candidates& found, Called& called)
{
    const CallOptions& o = c.o;
    Progress& progress = c.progress;
    const PairEvidence& forward = found.forward();
    // Needs called.peaks filled, so callPeaks has to come first. The domains are cut at o.fdr even
    // when the peaks were cut at a p-value.
    called.domains = callDomains(forward, prepared.run, called.peaks, o.fdr, c.threads);
    progress.line(std::to_string(called.domains.passing) + " broad domains at q <= " + fixed(o.fdr, 4) + " of " +
                  std::to_string(forward.domains.size()) + " candidates; " +
                  std::to_string(called.domains.reported.size()) + " reported");
    if (o.swap_check) {
        called.swapped_domains = callDomains(found.pairs[1], prepared.swapped, {}, o.fdr, c.threads);
        progress.line("check: " + std::to_string(called.swapped_domains.passing) +
                      " broad domains with ChIP and control swapped");
    }
}

// The results' header: the settings, then what the preparation and the calls found.
HeaderLines resultHeader(const CallContext& c, const std::string& command_line, const Prepared& prepared,
                         const Candidates& found, const Called& called)
{
    // Everything is read from finished stages, so build this after the calls and, in broad mode,
    // after the domains. The number of warnings is the count at this moment; one given later,
    // while tracks are written, is not in it.
    const CallOptions& o = c.o;
    const RunContigs& run = prepared.run;
    const PairEvidence& forward = found.forward();
    const bool no_control = c.no_control;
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
                                            std::to_string(SELF_FLANKS[1]) + " bp, neighbouring peaks left out; each side's median " +
                                            std::to_string(SELF_BLOCK) + "-bp block over " + std::to_string(SELF_WIDE_FLANK) +
                                            " bp) and genome-wide density; copy-number gains narrower than that or too sparse for "
                                            "the blocks, open-chromatin bias and sticky spots under a peak are not corrected"});
    header.push_back({"chip_reads", std::to_string(run.chip_reads)});
    header.push_back({"control_reads", std::to_string(run.control_reads)});
    header.push_back({"chip_fragments", std::to_string(forward.figures.chip_fragments)});
    header.push_back({"control_fragments", std::to_string(forward.figures.control_fragments)});
    header.push_back({"chip_duplicates_capped", std::to_string(forward.figures.chip_capped_away)});
    header.push_back({"control_duplicates_capped", std::to_string(forward.figures.control_capped_away)});
    // A negative count means there is nothing to report and its line is left out of the header,
    // whereas a count of 0 is written.
    for (auto [key, n] : {std::pair<const char*, int64_t>{"chip_duplicate_fragments", run.chip_duplicate_fragments},
                          {"control_duplicate_fragments", run.control_duplicate_fragments}})
        if (n >= 0) header.push_back({key, std::to_string(n)});
    header.push_back({"library_ratio", shortestNumber(forward.background().library_ratio)});
    header.push_back({"candidates", std::to_string(forward.candidates.size())});
    header.push_back({"cutoff", cutoffText(called.cutoff)});
    header.push_back({"calls", std::to_string(called.forward.passing)});
    header.push_back({"calls_at_fdr", callsOverGrid(called.forward.scores)});
    // The share of ChIP fragments lying in reported peaks: 3000 of 20000 give 0.15. The cast keeps
    // this from being an integer division, and a ChIP without fragments gives 0.
    header.push_back({"frip", shortestNumber(forward.figures.chip_fragments > 0 ? double(called.in_peaks) / forward.figures.chip_fragments : 0)});
    header.push_back({"chip_control_correlation", shortestNumber(found.correlation)});
    // Tells apart a check that ran, one ruled out for want of a control and one that was turned
    // off; a count of 0 therefore means that it ran and found nothing.
    header.push_back({"swapped_calls", c.swap_check ? std::to_string(called.swapped_calls) : no_control ? "not applicable (no control)" : "-"});
    header.push_back({"warnings", std::to_string(c.progress.warnings())});
    if (o.replicates)
        for (const auto& line : called.replicates.header()) header.push_back(line);
    for (const auto& [what, count] : run.dropped) header.push_back({"dropped_" + what, std::to_string(count)});
    if (o.broad)
        for (const auto& line : domainHeader(forward, called.domains, o.swap_check ? &called.swapped_domains : nullptr))
            header.push_back(line);
    return header;
}

// With --replicates: the IDR pairs and each replicate's and the pooled relaxed list.
void writeReplicateFiles(const CallContext& c, const Prepared& prepared, const Candidates& found, const Called& called,
                         std::vector<std::string>& finished)
{
    const CallOptions& o = c.o;
    const RunContigs& run = prepared.run;
    // Holds one name per replicate and the pooled one last, which is why the loop below goes one
    // step beyond the replicates. With 2 replicates, r = 0 and 1 are the replicates and r = 2 is
    // the pooled list. The halves get no list of their own.
    const std::vector<std::string> relaxed_names = relaxedListNames(o.name, o.chip_groups.size());
    writeIdrPairs(c.out.temp(idrPairsName(o.name)), called.replicates, called.pooled_list, run);
    finished.push_back(idrPairsName(o.name));
    for (size_t r = 0; r <= o.chip_groups.size(); r++) {
        const bool is_pooled = r == o.chip_groups.size();
        const RunContigs& from = is_pooled ? run : prepared.replicate_runs[r];
        const PairEvidence& evidence = is_pooled ? found.forward() : found.pairs[found.first_replicate + r];
        const std::vector<Score>& scores = is_pooled ? called.forward.scores : called.replicate_scores[r];
        // The relaxed list is filtered by p-value and strand rejection alone, with no regard to
        // q-values or IDR, so it can hold many more regions than the reported peaks. The limit is
        // compared as a logarithm because the scores store log10 p.
        std::vector<Call> relaxed;
        for (size_t i = 0; i < evidence.candidates.size(); i++)
            if (!scores[i].strand_rejected && scores[i].log10_p <= std::log10(RELAXED_P))
                relaxed.push_back({&from.contigs[evidence.candidates[i].contig].name, evidence.candidates[i], scores[i]});
        const std::string label = is_pooled ? "pooled" : "rep" + std::to_string(r + 1);
        writeNarrowPeak(c.out.temp(relaxed_names[r]), o.name + "_" + label, relaxed, c.threads);
        finished.push_back(relaxed_names[r]);
    }
}

// #4: the peak files and the table; gives the names written.
std::vector<std::string> writeResults(const CallContext& c, const Prepared& prepared, const Candidates& found,
                                      const Called& called, const HeaderLines& header)
{
    // Writes to temporary paths and returns the bare names; runCall hands these to commit(), so a
    // file written here but not added to the list would not be among those it is told to keep.
    const CallOptions& o = c.o;
    const Names& n = c.n;
    const OutputDir& out = c.out;
    const int threads = c.threads;
    HeaderContigs contigs;
    for (const RunContig& r : prepared.run.contigs) contigs.push_back({r.name, r.length});
    writeNarrowPeak(out.temp(n.peaks), o.name, called.peaks, threads);
    writeSummits(out.temp(n.summits), o.name, called.peaks, threads);
    // The log is listed although it is still open and being written; runCall closes it before the
    // commit.
    std::vector<std::string> finished = {n.peaks, n.summits, n.table, n.log};
    // The narrowPeak and summit files are written in both modes. The table is not: in broad mode
    // it lists the domains and takes the place of the peak table.
    if (o.broad) {
        writeBroadPeak(out.temp(n.broad_peaks), o.name, called.domains.reported, threads);
        writeGappedPeak(out.temp(n.gapped_peaks), o.name, called.domains.reported, threads);
        writeDomainTable(out.temp(n.table), o.name, called.domains.reported, header, contigs, threads);
        finished.push_back(n.broad_peaks);
        finished.push_back(n.gapped_peaks);
    } else {
        // The IDR values are matched to the peaks by position; a null pointer tells the writer
        // there are none.
        writePeakTable(out.temp(n.table), o.name, called.peaks, header, contigs, threads,
                       o.replicates ? &called.peak_idr : nullptr);
    }
    if (o.replicates) writeReplicateFiles(c, prepared, found, called, finished);
    return finished;
}

// #5, with --tracks: the coverage tracks; gives the names written.
std::vector<std::string> writeTracks(const CallContext& c, const RunContigs& run, const PairEvidence& forward)
{
    const CallOptions& o = c.o;
    // Any setting other than "bigwig" gives gzipped bedGraph. The case of no tracks is settled by
    // the caller, which then does not come here.
    const TrackFormat format = o.tracks == "bigwig" ? TrackFormat::BigWig : TrackFormat::BedGraphGz;
    const std::vector<TrackKind> kinds = trackKindsNamed(o.track_kinds);
    // names and paths are filled in the order of kinds, and the writer pairs each path with its
    // kind by position.
    std::vector<std::string> names, paths;
    std::string shown;
    for (TrackKind kind : kinds) {
        names.push_back(trackFileName(o.name, kind, format));
        paths.push_back(c.out.temp(names.back()));
        shown += (shown.empty() ? "" : ", ") + c.out.final(names.back());
    }
    c.progress.line("#5 coverage tracks " + shown);
    const TrackScales scales{forward.background(), static_cast<double>(forward.figures.chip_fragments),
                             forward.self_background};
    writeCoverageTracks(run, scales, o.max_duplicates, kinds, format, paths, c.threads);
    return names;
}

// Every name this call may leave in the output directory.
std::vector<std::string> outputNames(const CallOptions& o, const Names& n)
{
    // Used both for the length check and to tell the OutputDir which entries belong to this run,
    // so a new kind of output must be added here or in Names::all(). The relaxed lists and IDR
    // pairs are included just with replicates, as their number depends on the groups given.
    std::vector<std::string> names = n.all();
    if (!o.replicates) return names;
    const std::vector<std::string> relaxed_names = relaxedListNames(o.name, o.chip_groups.size());
    names.insert(names.end(), relaxed_names.begin(), relaxed_names.end());
    names.push_back(idrPairsName(o.name));
    return names;
}

// A name too long for some file of the run fails at once, not at that
// file's turn after the work (the run directory's is the longest).
void checkNameFits(const CallOptions& o, const std::vector<std::string>& names, const Names& n)
{
    // pathconf gives -1 on an error and also when the system sets no limit; both cases fall back
    // to NAME_MAX.
    long bound = ::pathconf(o.outdir.c_str(), _PC_NAME_MAX);
    if (bound <= 0) bound = NAME_MAX;  // the directory is yet to be made
    size_t longest = 0;
    std::string named;
    for (const std::string& name : names) {
        // Other entries are made beside the run directory with names derived from its own, so it
        // is measured by the longest of those. The rest count by their own size in bytes: where
        // 255 are allowed, a name of 250 bytes fails, as _peaks.narrowPeak brings it to 267.
        const size_t length = name == n.run ? RunDir::longestNameBeside(name) : name.size();
        if (length > longest) std::tie(longest, named) = std::make_pair(length, name);
    }
    if (longest > static_cast<size_t>(bound))
        throw CallError("-n/--name is too long: the run's file " + named + " would need " + std::to_string(longest) +
                        " bytes, more than the " + std::to_string(bound) + " a file name may have here");
}

}  // namespace

void runCall(const CallOptions& o, const std::string& command_line, Progress& progress)
{
    const Names n(o.name);
    // A contig's lists go back to the system when freed, rather than stay in
    // the arena of the thread that made them once a large one has been freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    watchParent(o.parent_pid);
    // Done before the OutputDir is set up, so a name that cannot work is refused before the output
    // directory is touched.
    checkNameFits(o, outputNames(o, n), n);
    const std::string shared = sharedInput(o.chip, o.control);
    // An earlier replicate analysis of this name may have had more replicates, or this run none.
    OutputDir out(o.outdir, outputNames(o, n), unwrittenEntries, "--outdir",
                  [&](const std::string& file) { return isReplicateOutput(o.name, file); });
    // Comes directly after the directory, so that an exit() in any later stage finds it
    // registered.
    AbandonOnExit on_exit(out);
    FILE* log = std::fopen(out.temp(n.log).c_str(), "w");
    if (log == nullptr) throw CallError("cannot write " + out.temp(n.log) + ": " + std::strerror(errno));
    // From here on progress writes to this file as well, so it has to be detached again before the
    // file is closed.
    progress.logTo(log);
    progress.line(std::string("brenvik call ") + BRENVIK_VERSION + ": " + command_line);
    const bool no_control = o.control.empty();
    // The values fill the fields by position, so a field added to or moved in CallContext has to
    // be matched here.
    const CallContext c{o, n, out, progress, threadsToUse(o), no_control, o.swap_check && !no_control, shared};

    Prepared prepared = prepareReads(c);
    handBackFreed();
    const Candidates found = findCandidates(c, prepared);
    // writeTracks needs the pooled run at the very end, so the reads stay held when tracks are
    // asked for. Otherwise they are dropped here, as scoring works from the evidence already
    // collected.
    if (o.tracks.empty()) releaseReads(prepared);
    Called called = callPeaks(c, prepared, found);
    if (o.broad) callBroadDomains(c, prepared, found, called);
    progress.line("#4 writing " + out.final(n.peaks) + " and the other files");
    // The header is an argument and so is complete before writeResults opens its first file.
    std::vector<std::string> finished = writeResults(c, prepared, found, called, resultHeader(c, command_line, prepared, found, called));
    if (!o.tracks.empty()) {
        const std::vector<std::string> tracks = writeTracks(c, prepared.run, found.forward());
        finished.insert(finished.end(), tracks.begin(), tracks.end());
    }
    // The run directory is kept by naming it for the commit; if it is not named, abandon() below
    // disposes of it.
    if (o.keep_run) finished.push_back(n.run);
    // Written before the commit because the log is one of the files committed and can take no more
    // lines after that.
    progress.line("done: " + std::to_string(called.peaks.size()) + " peaks in " + out.final(n.peaks) +
                  (progress.warnings() > 0 ? " (" + std::to_string(progress.warnings()) + " warnings above)" : ""));
    // Detached before the fclose, so that no later line is written to a closed file.
    progress.logTo(nullptr);
    const int log_error = progress.logError();  // a line that did not fit on the disk
    // Buffered text may fail to reach the disk as late as fclose, so its result counts too. An
    // error saved from an earlier line is preferred, since errno may have been overwritten since
    // then.
    if (std::fclose(log) != 0 || log_error != 0)
        throw CallError("cannot write " + out.temp(n.log) + ": " + std::strerror(log_error != 0 ? log_error : errno));
    // Reached once all the files are written and the log is closed. An exception from an earlier
    // stage skips it, so a failed run does not put half its files in place.
    out.commit(finished);
    out.abandon();  // the run directories not kept
}
