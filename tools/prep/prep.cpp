// The stages of a preparation, echoed in the log as they start:
//   #1 ChIP reads, #2 control reads, #3 signal track and mappability per
//   chromosome, then the summary and the manifest, which is written last.
#include "prep.h"

#include <algorithm>
#include <cinttypes>
#include <filesystem>

#include "alignments.h"
#include "bed.h"
#include "bounds.h"
#include "failure.h"
#include "genome.h"
#include "mappability.h"
#include "outfile.h"
#include "readfiles.h"
#include "rundir.h"
#include "signalwriter.h"

namespace {

constexpr int RUN_DIR_VERSION = 1;

Genome chooseGenome(const PrepOptions& o, bool chip_aligned, bool control_aligned)
{
    if (!o.genome.empty()) return builtinGenome(o.genome);
    if (!o.chrom_sizes.empty()) return genomeFromSizesFile(o.chrom_sizes);
    if (chip_aligned) return genomeFromHeader(o.chip);
    if (control_aligned) return genomeFromHeader(o.control);
    throw PrepError("BED input carries no chromosome sizes: give --genome or --chrom-sizes");
}

bool isAligned(const PrepOptions& o, const std::string& path)
{
    if (o.format == "bed") return false;
    if (o.format != "auto") return true;
    return isAlignmentFile(path);
}

void readBedReads(const std::string& path, ReadFiles& files)
{
    BedReader in(path);
    BedRecord r;
    while (in.next(r, true)) {
        if (r.cnum == 0) files.drop(DROP_UNNUMBERED);
        else files.add(r.cnum, r.start, r.end - r.start, r.reverse);
    }
    files.counts.unnumbered.insert(in.unnumbered().begin(), in.unnumbered().end());
}

void logPairs(FILE* log, const AlignmentSummary& s)
{
    if (!s.paired) return;
    std::fprintf(log, "  paired-end: %" PRId64 " fragments, median length %" PRId64 "\n", s.fragments,
                 s.median_fragment_length);
    for (int d = 0; d < N_PAIR_DROPS; d++)
        if (s.dropped[d] > 0) std::fprintf(log, "  no fragment, %s: %" PRId64 "\n", PAIR_DROP_NAMES[d], s.dropped[d]);
}

AlignmentSummary readSample(const PrepOptions& o, const std::string& path, bool aligned, const Genome& genome,
                            ReadFiles& files, FILE* log)
{
    AlignmentSummary layout;
    if (aligned) layout = readAlignments(path, genome, o.min_mapq, o.threads, files, pairingFor(o.format));
    else readBedReads(path, files);
    logPairs(log, layout);
    files.close();
    // A sample without a single usable read would pass for a run that found nothing.
    if (files.counts.totalKept() == 0) {
        int64_t dropped = 0;
        for (int64_t d : files.counts.dropped) dropped += d;
        throw PrepError(path + ": no read kept " +
                        (dropped > 0 ? "(" + std::to_string(dropped) + " dropped: unmapped, filtered or off the genome)"
                                     : std::string("(the file holds no reads)")));
    }
    return layout;
}

int windowsOf(int64_t size, int window_size) { return static_cast<int>((size + window_size - 1) / window_size); }

void makeDir(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::create_directory(path, ec)) throw PrepError("cannot create " + path + ": " + ec.message());
}

void printSummary(FILE* log, const SampleCounts& chip, const SampleCounts& control)
{
    std::fprintf(log, "Summary\n  reads kept: ChIP %" PRId64 ", control %" PRId64 "\n", chip.totalKept(),
                 control.totalKept());
    for (int d = 0; d < N_DROPS; d++)
        if (chip.dropped[d] + control.dropped[d] > 0)
            std::fprintf(log, "  dropped, %s: ChIP %" PRId64 ", control %" PRId64 "\n", DROP_NAMES[d],
                         chip.dropped[d], control.dropped[d]);
    std::set<std::string> names = chip.unnumbered;
    names.insert(control.unnumbered.begin(), control.unnumbered.end());
    if (names.empty()) return;
    std::fprintf(log, "  chromosomes without a number (their reads dropped): %zu:", names.size());
    size_t shown = 0;
    for (const std::string& n : names) {
        if (shown++ == 8) {
            std::fprintf(log, " and %zu more", names.size() - 8);
            break;
        }
        std::fprintf(log, " %s", n.c_str());
    }
    std::fputc('\n', log);
}

void writeManifest(const std::string& path, const PrepOptions& o, const Genome& genome, int windows,
                   const SampleCounts& chip, const SampleCounts& control)
{
    OutFile out(path);
    FILE* f = out.get();
    std::fprintf(f, "version\t%d\n", RUN_DIR_VERSION);
    std::fprintf(f, "genome\t%s\n", genome.label.c_str());
    std::fprintf(f, "fragment_length\t%d\n", o.fragment_length);
    std::fprintf(f, "window_size\t%d\n", o.window_size);
    std::fprintf(f, "windows_per_chromosome\t%d\n", windows);
    std::fprintf(f, "min_cnum\t%d\nmax_cnum\t%d\n", genome.minCnum(), genome.maxCnum());
    std::fprintf(f, "chip_reads_kept\t%" PRId64 "\ncontrol_reads_kept\t%" PRId64 "\n", chip.totalKept(),
                 control.totalKept());
    for (int d = 0; d < N_DROPS; d++)
        std::fprintf(f, "dropped_%s\t%" PRId64 "\n", DROP_NAMES[d], chip.dropped[d] + control.dropped[d]);
    std::string names, sizes, chip_reads;
    for (int c : genome.chromosomes()) {
        const char* comma = names.empty() ? "" : ",";
        names += comma + chromName(c);
        sizes += comma + std::to_string(genome.size[c]);
        chip_reads += comma + std::to_string(chip.kept[c]);
    }
    std::fprintf(f, "chromosomes\t%s\nchromosome_sizes\t%s\n", names.c_str(), sizes.c_str());
    std::fprintf(f, "chip_reads_per_chromosome\t%s\n", chip_reads.c_str()); // sets the threshold range
    std::fprintf(f, "chip\t%s\ncontrol\t%s\n", o.chip.c_str(), o.control.c_str());
    if (!o.mappable.empty()) std::fprintf(f, "mappable\t%s\n", o.mappable.c_str());
    if (!o.blacklist.empty()) std::fprintf(f, "blacklist\t%s\n", o.blacklist.c_str());
    out.close();
}

}  // namespace

void runPrep(const PrepOptions& given, FILE* log)
{
    PrepOptions o = given;  // the fragment length may come from the pairs
    bool chip_aligned = isAligned(o, o.chip), control_aligned = isAligned(o, o.control);
    Genome genome = chooseGenome(o, chip_aligned, control_aligned);
    int first = genome.minCnum(), last = genome.maxCnum(), windows = 0;
    for (int c : genome.chromosomes()) windows = std::max(windows, windowsOf(genome.size[c], o.window_size));
    checkWindowGeometry(o.window_size, static_cast<int64_t>(windows) * o.window_size, last - first + 1);
    Regions mappable, blacklist;
    if (!o.mappable.empty()) checkMappableSet(o.mappable, mappable = readRegions(o.mappable), genome);
    if (!o.blacklist.empty()) blacklist = readRegions(o.blacklist);

    RunDir run(o.outdir);
    const std::string dir = run.path();
    for (const char* sub : {"/chip", "/control", "/signal"}) makeDir(dir + sub);
    std::fprintf(log, "Preparing %s for chromosomes %s to %s of %s\n", o.outdir.c_str(), chromName(first).c_str(),
                 chromName(last).c_str(), genome.label.c_str());

    std::fprintf(log, "#1 ChIP reads from %s\n", o.chip.c_str());
    std::fflush(log);
    ReadFiles chip(dir + "/chip", genome, first, last, o.fragment_length, true);
    AlignmentSummary chip_layout = readSample(o, o.chip, chip_aligned, genome, chip, log);
    if (chip_layout.paired && chip_layout.median_fragment_length > 0)
        o.fragment_length = static_cast<int>(chip_layout.median_fragment_length);

    std::fprintf(log, "#2 control reads from %s\n", o.control.c_str());
    std::fflush(log);
    SignalWriter signal(dir + "/signal", genome, first, last, o.fragment_length, chip);
    ReadFiles control(dir + "/control", genome, first, last, o.fragment_length, false);
    readSample(o, o.control, control_aligned, genome, control, log);

    std::fprintf(log, "#3 signal track and mappability\n");
    OutFile map(dir + "/mappability.txt");
    for (int c = first; c <= last; c++) {
        std::string name = chromName(c);
        int64_t lines = signal.lines(c);
        if (!genome.has(c)) {
            std::fprintf(log, "  %-5s not in %s: empty files\n", name.c_str(), genome.label.c_str());
            continue;
        }
        std::vector<int64_t> bases = mappableBases(genome.size[c], o.window_size,
                                                   o.mappable.empty() ? nullptr : &mappable[c],
                                                   o.blacklist.empty() ? nullptr : &blacklist[c]);
        writeMappability(map.get(), name, bases);
        int64_t total = 0;
        for (int64_t b : bases) total += b;
        std::fprintf(log, "  %-5s ChIP %" PRId64 ", control %" PRId64 " reads; %" PRId64
                          " signal change points; %" PRId64 " of %" PRId64 " bases mappable\n",
                     name.c_str(), chip.counts.kept[c], control.counts.kept[c], lines, total, genome.size[c]);
        std::fflush(log);
    }
    map.close();

    printSummary(log, chip.counts, control.counts);
    writeManifest(dir + "/manifest.tsv", o, genome, windows, chip.counts, control.counts);
    run.commit();
    std::fprintf(log, "Run directory %s is ready (fragment length %d, window size %d, %d windows per chromosome)\n",
                 o.outdir.c_str(), o.fragment_length, o.window_size, windows);
}
