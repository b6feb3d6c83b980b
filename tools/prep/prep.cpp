// The stages of a preparation, echoed in the log as they start:
//   #1 ChIP reads, #2 control reads, #3 signal track and mappability per
//   contig, then the summary, the contig table and the manifest, which is
//   written last.
#include "prep.h"

#include <algorithm>
#include <cinttypes>
#include <filesystem>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "alignments.h"
#include "bed.h"
#include "bounds.h"
#include "failure.h"
#include "fragment_length.h"
#include "genome.h"
#include "layout.h"
#include "mappability.h"
#include "outfile.h"
#include "prepared.h"
#include "read_record.h"
#include "read_records.h"
#include "readfiles.h"
#include "rundir.h"
#include "signalwriter.h"
#include "text.h"
#include "values.h"

namespace {

Genome chooseGenome(const PrepOptions& o, bool chip_aligned, bool control_aligned)
{
    if (!o.genome.empty()) return builtinGenome(o.genome);
    if (!o.chrom_sizes.empty()) return genomeFromSizesFile(o.chrom_sizes);
    if (chip_aligned) return genomeFromHeader(o.chip);
    if (control_aligned && !o.control.empty()) return genomeFromHeader(o.control);
    throw PrepError("BED input carries no contig lengths: give --genome or --chrom-sizes");
}

bool isAligned(const PrepOptions& o, const std::string& path)
{
    if (o.format == "bed") return false;
    if (o.format != "auto") return true;
    return isAlignmentFile(path);
}

void readBedReads(const std::string& path, const Genome& genome, ReadFiles& files)
{
    BedReader in(path, genome);
    BedRecord r;
    while (in.next(r, true)) {
        if (r.contig < 0) files.dropOutside(r.name);
        else files.add(r.contig, r.start, r.end - r.start, r.reverse);
    }
}

// Reads off the genome are never dropped in silence: a share above 1 % is
// warned of, all of them are an error.
void checkDrops(const std::string& path, const Genome& genome, const SampleCounts& counts, bool allow_beyond_contig,
                FILE* warnings)
{
    int64_t kept = counts.totalKept(), dropped = counts.totalDropped(), outside = counts.dropped[DROP_NOT_IN_GENOME];
    const int64_t past_end = counts.dropped[DROP_BEYOND_END];
    if (!allow_beyond_contig && past_end > BEYOND_CONTIG_SHARE * static_cast<double>(kept + dropped)) {
        const PastEnd& first = counts.first_past_end;
        const Contig& contig = genome[static_cast<size_t>(first.contig)];
        char share[32];
        std::snprintf(share, sizeof share, "%.2g", 100.0 * static_cast<double>(past_end) / static_cast<double>(kept + dropped));
        throw PrepError(path + ": " + std::to_string(past_end) + " of " + std::to_string(kept + dropped) + " reads (" +
                        share + " %) lie past the end of their contig in " + genome.label + ", the first at " +
                        contig.name + ":" + std::to_string(first.start + 1) + "-" + std::to_string(first.end) + " on " +
                        contig.name + " of " + std::to_string(contig.length) +
                        " bases: the reads were aligned to another assembly; give its --genome or --chrom-sizes "
                        "(--allow-beyond-contig drops such reads and goes on)");
    }
    if (kept == 0 && outside > 0 && outside == dropped)
        throw PrepError(path + ": none of its " + std::to_string(outside) + " reads is on a contig of " + genome.label +
                        "; its contigs: " + mostCounted(counts.outside, 5));
    // A sample without a single usable read would pass for a run that found nothing.
    if (kept == 0)
        throw PrepError(path + ": no read kept " +
                        (dropped > 0 ? "(" + std::to_string(dropped) + " dropped: unmapped, filtered or off the genome)"
                                     : std::string("(the file holds no reads)")));
    if (outside * 100 > kept + dropped)
        std::fprintf(warnings, "brenvik-prep: warning: %s: %" PRId64 " of %" PRId64 " reads (%.1f %%) are on contigs "
                               "not in %s and were dropped: %s\n",
                     path.c_str(), outside, kept + dropped, 100.0 * static_cast<double>(outside) /
                     static_cast<double>(kept + dropped), genome.label.c_str(), mostCounted(counts.outside, 5).c_str());
}

// No first file (a run without a control): no files.
std::vector<std::string> sampleFiles(const std::string& first, const std::vector<std::string>& more)
{
    if (first.empty()) return {};
    std::vector<std::string> files = {first};
    files.insert(files.end(), more.begin(), more.end());
    return files;
}

// One file's pairs added to the sample's: counts add up; the median length
// is the fragment-weighted mean of the files' medians.
void pool(AlignmentSummary& sample, const AlignmentSummary& file)
{
    if (!file.paired) return;
    int64_t total = sample.fragments + file.fragments;
    if (total > 0)
        sample.median_fragment_length = (sample.median_fragment_length * sample.fragments +
                                         file.median_fragment_length * file.fragments + total / 2) / total;
    sample.paired = true;
    sample.fragments = total;
    sample.duplicate_fragments += file.duplicate_fragments;
    for (int d = 0; d < N_PAIR_DROPS; d++) sample.dropped[d] += file.dropped[d];
}

std::string joined(const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& p : paths) text += (text.empty() ? "" : ",") + p;
    return text;
}

// What a file's record is found by: the reads handed over depend on the file,
// the genome they are placed on and the reader's settings.
std::string recordKey(const PrepOptions& o, const std::string& path, const Genome& genome)
{
    std::string key = path + '\n' + o.format + '\n' + std::to_string(o.min_mapq) + '\n' +
                      std::to_string(o.fragment_copies);
    for (const Contig& c : genome.contigs()) key += '\n' + c.name + '\t' + std::to_string(c.length);
    return key;
}

// Every file of a sample, in the order given, into one set of read files.
AlignmentSummary readSample(const PrepOptions& o, const std::vector<std::string>& paths, const Genome& genome,
                            ReadFiles& files, const DecodePool& decoding, FILE* log, FILE* warnings)
{
    AlignmentSummary layout;
    for (const std::string& path : paths) {
        const std::string key = o.records != nullptr ? recordKey(o, path, genome) : std::string();
        if (const ReadRecord* recorded = o.records != nullptr ? o.records->find(key) : nullptr) {
            recorded->replay(files);
            pool(layout, recorded->layout);
            continue;
        }
        ReadRecord* record = o.records != nullptr ? o.records->start() : nullptr;
        files.recordInto(record);
        AlignmentSummary file;
        if (isAligned(o, path))
            file = readAlignments(path, genome, o.min_mapq, &decoding, files, pairingFor(o.format), o.fragment_copies);
        else readBedReads(path, genome, files);
        files.recordInto(nullptr);
        pool(layout, file);
        if (record != nullptr) {
            record->layout = file;
            o.records->finish(key, record);
        }
    }
    files.close();
    if (paths.empty()) return layout;  // no control: its files stay empty
    if (layout.paired) {
        std::fprintf(log, "  paired-end: %" PRId64 " fragments, median length %" PRId64 "\n", layout.fragments,
                     layout.median_fragment_length);
        for (int d = 0; d < N_PAIR_DROPS; d++)
            if (layout.dropped[d] > 0)
                std::fprintf(log, "  no fragment, %s: %" PRId64 "\n", PAIR_DROP_NAMES[d], layout.dropped[d]);
        if (o.fragment_copies > 0)
            std::fprintf(log, "  duplicate fragments (same start and end) beyond %d of each: %" PRId64 "\n",
                         o.fragment_copies, layout.duplicate_fragments);
    }
    checkDrops(joined(paths), genome, files.counts, o.allow_beyond_contig, warnings);
    return layout;
}

// Text written to a stream held in memory, to be copied out later.
class HeldText {
public:
    HeldText() : file_(open_memstream(&text_, &size_))
    {
        if (file_ == nullptr) throw PrepError("cannot hold the log's lines in memory");
    }
    ~HeldText()
    {
        std::fclose(file_);
        std::free(text_);
    }
    HeldText(const HeldText&) = delete;
    HeldText& operator=(const HeldText&) = delete;

    FILE* get() { return file_; }
    void copyTo(FILE* out)
    {
        std::fflush(file_);
        std::fwrite(text_, 1, size_, out);
        std::fflush(out);
    }

private:
    char* text_ = nullptr;
    size_t size_ = 0;
    FILE* file_;
};

// The control read on a thread of its own while the ChIP is read: the two are
// independent up to the signal tracks.  Its log lines and warnings are held
// until finish() writes them, so the log reads as if the samples had been
// read one after the other, and its error comes after the ChIP's.  Left
// unfinished (the ChIP failed), the reading is cancelled and joined.
class SampleBeside {
public:
    // `beside` false reads the sample in finish(), as when a stream given for
    // both samples must be read by one reader at a time.
    SampleBeside(const PrepOptions& o, const std::vector<std::string>& paths, const Genome& genome, ReadFiles& files,
                 const DecodePool& decoding, bool beside)
        : read_([this, &o, &paths, &genome, &files, &decoding] {
              try {
                  layout_ = readSample(o, paths, genome, files, decoding, log_.get(), warnings_.get());
              } catch (...) {
                  error_ = std::current_exception();
              }
          })
    {
        files.cancelWhen(&cancel_);
        if (beside) thread_ = std::thread(read_);
    }
    ~SampleBeside()
    {
        cancel_ = true;
        if (thread_.joinable()) thread_.join();
    }
    SampleBeside(const SampleBeside&) = delete;
    SampleBeside& operator=(const SampleBeside&) = delete;

    AlignmentSummary finish(FILE* log, FILE* warnings)
    {
        if (thread_.joinable()) thread_.join();
        else read_();
        log_.copyTo(log);
        warnings_.copyTo(warnings);
        if (error_) std::rethrow_exception(error_);
        return layout_;
    }

private:
    HeldText log_, warnings_;
    std::atomic<bool> cancel_{false};
    AlignmentSummary layout_;
    std::exception_ptr error_;
    std::function<void()> read_;
    std::thread thread_;  // last: started once the above exist
};

int windowsOf(int64_t size, int window_size) { return static_cast<int>((size + window_size - 1) / window_size); }

void makeDir(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::create_directory(path, ec)) throw PrepError("cannot create " + path + ": " + ec.message());
}

// The engine reads every slot from its first to its last: a slot between
// them that no contig fills gets empty files.
void writeEmptySlots(const std::string& dir, const Genome& genome)
{
    for (int c = genome.minCnum(); c >= 1 && c <= genome.maxCnum(); c++) {
        if (genome.inSlot(c) >= 0) continue;
        std::string stem = chromName(c);
        for (const std::string& path : {layout::chipFile(dir, stem), layout::controlFile(dir, stem),
                                        layout::signalFile(dir, stem)}) {
            OutFile empty(path, 1 << 12);
            empty.close();
        }
    }
}

// A set of regions as the run kept it (the blacklist, the mappable set):
// BED3 in the genome's order.
void writeRegions(const std::string& path, const Genome& genome, const Regions& blacklist)
{
    OutFile out(path);
    LineBuffer text(out.get());
    for (size_t c = 0; c < genome.size(); c++)
        for (const Interval& r : blacklist[c]) putLine(text, genome[c].name, r.start, r.end);
    text.flush();
    out.close();
}

void printSummary(FILE* log, const SampleCounts& chip, const SampleCounts& control)
{
    std::fprintf(log, "Summary\n  reads kept: ChIP %" PRId64 ", control %" PRId64 "\n", chip.totalKept(),
                 control.totalKept());
    for (int d = 0; d < N_DROPS; d++)
        if (chip.dropped[d] + control.dropped[d] > 0)
            std::fprintf(log, "  dropped, %s: ChIP %" PRId64 ", control %" PRId64 "\n", DROP_NAMES[d],
                         chip.dropped[d], control.dropped[d]);
    for (auto [what, counts] : {std::pair<const char*, const SampleCounts*>{"ChIP", &chip}, {"control", &control}})
        if (!counts->outside.empty())
            std::fprintf(log, "  %s reads on contigs not in the genome: %s\n", what,
                         mostCounted(counts->outside, 8).c_str());
}

// The fragment length of the run and where it came from.
struct FragmentChoice {
    int length;
    std::string source;  // given, pairs or estimated
    FragmentLengthEstimate estimate;  // when estimated
};

// A cross-correlation score for the log, or "undefined" where it has no
// ratio (0: no background correlation to divide by), as the table says.
std::string qualityText(double value)
{
    if (value <= 0) return "undefined";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// As given; otherwise the median of the pairs' fragments, or the strands'
// cross-correlation of the ChIP reads.
FragmentChoice chooseFragmentLength(const PrepOptions& o, const AlignmentSummary& layout, ReadFiles& chip, FILE* log)
{
    FragmentChoice f{o.fragment_length, "given", {}};
    if (o.fragment_length == 0 && layout.paired && layout.median_fragment_length > 0) {
        f = FragmentChoice{static_cast<int>(layout.median_fragment_length), "pairs", {}};
    } else if (o.fragment_length == 0) {
        const HeldReads& held = chip.held();
        f.estimate = estimateFragmentLength(held.contigs(), [&](size_t c) { return held.ends(c); },
                                            static_cast<int>(chip.medianReadLength()), LONGEST_FRAGMENT, o.threads);
        f = FragmentChoice{f.estimate.fragment_length, "estimated", f.estimate};
        std::fprintf(log, "  fragment length %d estimated from the strands' cross-correlation (read length %d, "
                          "NSC %s, RSC %s)\n",
                     f.length, f.estimate.read_length, qualityText(f.estimate.nsc).c_str(),
                     qualityText(f.estimate.rsc).c_str());
    }
    return f;
}

std::map<std::string, int64_t> dropsOf(const SampleCounts& counts, const AlignmentSummary& layout)
{
    std::map<std::string, int64_t> drops;
    for (int d = 0; d < N_DROPS; d++) drops[DROP_NAMES[d]] = counts.dropped[d];
    if (layout.paired)
        for (int d = 0; d < N_PAIR_DROPS; d++) drops[PAIR_DROP_NAMES[d]] = layout.dropped[d];
    return drops;
}

// "from:count" pairs of the paired fragments' lengths in 10-bp bins up to
// 1 kb (the last bin every longer one): the nucleosomal ladder of ATAC.
std::string fragmentSizes(const LengthHistogram& lengths)
{
    std::string text;
    const std::vector<int64_t> bins = lengths.binned(10, 1000);
    for (size_t b = 0; b < bins.size(); b++)
        text += (b ? "," : "") + std::to_string(10 * b) + ":" + std::to_string(bins[b]);
    return text;
}

PreparedRun describe(const PrepOptions& o, const Genome& genome, int windows, const SampleCounts& chip,
                     const SampleCounts& control, const AlignmentSummary& chip_layout,
                     const AlignmentSummary& control_layout, const FragmentChoice& fragment,
                     std::vector<std::vector<int64_t>>& window_mappable, const Regions& blacklist,
                     const Regions& mappable)
{
    PreparedRun r;
    r.paired = chip_layout.paired;
    r.fragment_length_source = fragment.source;
    if (fragment.source == "estimated") {
        // A score without a defined ratio (no background correlation to
        // divide by) says so, as the log does; never 0.
        for (auto [key, value] : {std::pair<const char*, double>{"nsc", fragment.estimate.nsc},
                                  std::pair<const char*, double>{"rsc", fragment.estimate.rsc}})
            r.manifest[key] = value > 0 ? shortestNumber(value) : "undefined";
        r.manifest["cross_correlation"] = profileText(fragment.estimate);
    }
    r.genome = genome.label;
    r.genome_source = genome.source;
    r.fragment_length = o.fragment_length;
    r.window_size = o.window_size;
    r.windows_per_chromosome = windows;
    r.min_cnum = genome.minCnum();
    r.max_cnum = genome.maxCnum();
    r.chip_reads_kept = r.chip_fragments = chip.totalKept();
    r.control_reads_kept = r.control_fragments = control.totalKept();
    r.dropped_chip = dropsOf(chip, chip_layout);
    r.dropped_control = dropsOf(control, control_layout);
    r.chip = joined(sampleFiles(o.chip, o.more_chip));
    r.control = joined(sampleFiles(o.control, o.more_control));
    r.mappable = o.mappable;
    r.blacklist = o.blacklist;
    auto pairs = [](const Regions& regions, size_t c) {
        std::vector<std::pair<int64_t, int64_t>> list;
        if (c < regions.size())
            for (const Interval& i : regions[c]) list.emplace_back(i.start, i.end);
        return list;
    };
    for (size_t c = 0; c < genome.size(); c++) {
        const Contig& g = genome[c];
        PreparedContig p;
        p.name = g.name;
        p.length = g.length;
        p.mitochondrial = g.mitochondrial;
        p.stem = g.stem;
        p.chip_reads = chip.kept[c];
        p.control_reads = control.kept[c];
        for (int64_t b : window_mappable[c]) p.mappable_bases += b;
        p.window_mappable = std::move(window_mappable[c]);
        p.blacklist = pairs(blacklist, c);
        p.mappable_regions = pairs(mappable, c);
        r.contigs.push_back(std::move(p));
    }
    return r;
}

}  // namespace

PreparedRun runPrep(const PrepOptions& given, FILE* log, FILE* warnings)
{
    PrepOptions o = given;  // the fragment length may come from the reads
    o.threads = usableCores(o.threads);
    bool chip_aligned = isAligned(o, o.chip), control_aligned = !o.control.empty() && isAligned(o, o.control);
    Genome genome = chooseGenome(o, chip_aligned, control_aligned);
    int64_t longest = 0;
    for (const Contig& c : genome.contigs()) longest = std::max(longest, c.length);
    checkWindowGeometry(o.window_size, longest, std::max(1, genome.maxCnum() - genome.minCnum() + 1));
    int windows = windowsOf(longest, o.window_size);
    Regions mappable, blacklist;
    RegionNames names;
    if (!o.mappable.empty()) {
        mappable = readRegions(o.mappable, genome, &names);
        checkMappableSet(o.mappable, mappable, genome);
        checkRegionNames("--mappable", o.mappable, names, genome, warnings);
    }
    if (!o.blacklist.empty()) {
        blacklist = readRegions(o.blacklist, genome, &names);
        checkRegionNames("--blacklist", o.blacklist, names, genome, warnings);
    }

    RunDir run(o.outdir);
    const std::string dir = run.path();
    for (const char* sub : {layout::CHIP_DIR, layout::CONTROL_DIR, layout::SIGNAL_DIR}) makeDir(dir + "/" + sub);
    if (o.control_signal) makeDir(dir + "/" + layout::CONTROL_SIGNAL_DIR);
    std::fprintf(log, "Preparing %s for the %zu contigs of %s\n", o.outdir.c_str(), genome.size(),
                 genome.label.c_str());

    const std::vector<std::string> chip_files = sampleFiles(o.chip, o.more_chip);
    const std::vector<std::string> control_files = sampleFiles(o.control, o.more_control);
    std::fprintf(log, "#1 ChIP reads from %s\n", joined(chip_files).c_str());
    std::fflush(log);
    const Regions* dropped_regions = o.blacklist.empty() ? nullptr : &blacklist;
    const Regions* kept_regions = o.mappable.empty() ? nullptr : &mappable;
    const ReadsKept kept{o.read_files, o.hold_reads};
    ReadFiles chip(dir + "/" + layout::CHIP_DIR, genome, true, dropped_regions, kept_regions, kept);
    ReadFiles control(dir + "/" + layout::CONTROL_DIR, genome, o.control_signal, dropped_regions, kept_regions, kept);
    if (o.insertion_window > 0) {
        chip.countInsertions(o.insertion_window);
        control.countInsertions(o.insertion_window);
    }
    if (o.chip_half >= 0) chip.keepHalf(o.split_seed, o.chip_half);
    const bool shared = std::any_of(control_files.begin(), control_files.end(), [&](const std::string& f) {
        return std::find(chip_files.begin(), chip_files.end(), f) != chip_files.end();
    });
    const DecodePool decoding(o.threads, shared || control_files.empty() ? 1 : 2);
    SampleBeside control_reading(o, control_files, genome, control, decoding, !shared);
    AlignmentSummary chip_layout = readSample(o, chip_files, genome, chip, decoding, log, warnings);
    FragmentChoice fragment = chooseFragmentLength(o, chip_layout, chip, log);
    o.fragment_length = fragment.length;

    std::fprintf(log, "#2 control reads from %s\n", control_files.empty() ? "(none)" : joined(control_files).c_str());
    std::fflush(log);
    // Each signal track is written while the other's reads are still used:
    // the ChIP's beside the control's reading, the control's beside the loop
    // below.  Without files nothing is made: a call builds its tracks from the
    // reads handed over, and counting them here held up its contig jobs.
    const int writers = std::max(1, o.threads / 2);
    std::optional<SignalWriter> signal, control_signal;
    if (o.signal_files) signal.emplace(dir + "/" + layout::SIGNAL_DIR, genome, o.fragment_length, chip, writers);
    AlignmentSummary control_layout = control_reading.finish(log, warnings);
    if (o.signal_files && o.control_signal)
        control_signal.emplace(dir + "/" + layout::CONTROL_SIGNAL_DIR, genome, o.fragment_length, control, writers);

    std::fprintf(log, "#3 signal track and mappability\n");
    constexpr size_t SHOWN = 100;  // a draft assembly would fill the log with its scaffolds
    std::vector<std::vector<int64_t>> window_mappable(genome.size());
    OutFile map(layout::file(dir, layout::MAPPABILITY));
    OutFile contig_map(layout::file(dir, layout::CONTIG_MAPPABILITY));
    for (size_t c = 0; c < genome.size(); c++) {
        const Contig& contig = genome[c];
        const std::string changes = signal ? "; " + std::to_string(signal->lines(c)) + " signal change points" : "";
        if (control_signal) control_signal->lines(c);
        std::vector<int64_t> bases = mappableBases(contig.length, o.window_size,
                                                   o.mappable.empty() ? nullptr : &mappable[c],
                                                   o.blacklist.empty() ? nullptr : &blacklist[c]);
        if (contig.cnum != 0) writeMappability(map.get(), contig.stem, bases);
        writeMappability(contig_map.get(), contig.stem, bases);
        int64_t mappable_total = 0;
        for (int64_t b : bases) mappable_total += b;
        window_mappable[c] = std::move(bases);
        if (c < SHOWN)
            std::fprintf(log, "  %-5s ChIP %" PRId64 ", control %" PRId64 " reads%s; %" PRId64 " of %" PRId64
                              " bases mappable\n",
                         contig.name.c_str(), chip.counts.kept[c], control.counts.kept[c], changes.c_str(),
                         mappable_total, contig.length);
        std::fflush(log);
    }
    if (genome.size() > SHOWN) std::fprintf(log, "  and %zu more contigs\n", genome.size() - SHOWN);
    map.close();
    contig_map.close();
    writeEmptySlots(dir, genome);
    if (!o.blacklist.empty()) writeRegions(layout::file(dir, layout::BLACKLIST), genome, blacklist);
    if (!o.mappable.empty()) writeRegions(layout::file(dir, layout::MAPPABLE), genome, mappable);

    printSummary(log, chip.counts, control.counts);
    PreparedRun made = describe(o, genome, windows, chip.counts, control.counts, chip_layout, control_layout, fragment,
                                window_mappable, blacklist, mappable);
    if (chip.fragment_lengths.total() > 0) made.manifest["fragment_sizes"] = fragmentSizes(chip.fragment_lengths);
    made.chip_signal_of_pairs = chip_layout.paired && o.insertion_window == 0;  // as SignalWriter chose
    made.control_signal_of_pairs = control_layout.paired && o.insertion_window == 0;
    if (o.fragment_copies > 0 && chip_layout.paired) made.chip_duplicate_fragments = chip_layout.duplicate_fragments;
    if (o.fragment_copies > 0 && control_layout.paired)
        made.control_duplicate_fragments = control_layout.duplicate_fragments;
    made.chip_held = chip.takeHeld();
    made.control_held = control.takeHeld();
    made.chip_pairs = chip.takeHeldFragments();
    made.control_pairs = control.takeHeldFragments();
    writeRunDescription(dir, made);
    made.dir = o.outdir;
    run.commit();  // last: a stop after it removes the finished directory, as the message says
    std::fprintf(log, "Run directory %s is ready (fragment length %d, window size %d, %d windows per contig at most)\n",
                 o.outdir.c_str(), o.fragment_length, o.window_size, windows);
    return made;
}
