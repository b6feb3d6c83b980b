/*
 * Turns the words of the command line into CallOptions and checks them before work starts.
 * parseCallOptions splits "--option=value", maps short names to long ones, and sends each word
 * either to a flag, to the file lists or to a table of setters that check their own value; rules
 * that span several options are tested after the last word. The files of all -t are kept in one
 * flat list with the size of each group beside it, which fileGroups cuts apart again. threadsToUse
 * settles the thread count, and settingsOf gives the options back as key and value text.
 */
#include "options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sched.h>
#include <thread>
#include <vector>

#include "command_line.h"
#include "assay.h"
#include "failure.h"
#include "prep.h"
#include "values.h"
#include "track_kinds.h"

const char* const BRENVIK_VERSION = BRENVIK_VERSION_TEXT;

// The parser does not read this text, so an option, bound or default that changes has to be
// changed here by hand as well. --parent-pid is accepted by the parser but not listed here.
const char* const CALL_USAGE =
    "Usage: brenvik call -t CHIP [CHIP...] [-c CONTROL [CONTROL...]] [--outdir DIR] [options]\n"
    "\n"
    "Calls peaks from the aligned reads of a ChIP sample against its control and\n"
    "writes NAME_peaks.narrowPeak, NAME_summits.bed, NAME_peaks.tsv and NAME.log\n"
    "into DIR.  Several files after -t or -c are pooled.\n"
    "\n"
    "Options:\n"
    "  -t, --chip FILE...        ChIP reads: BAM, SAM, CRAM or BED (required)\n"
    "  -c, --control FILE...     control reads, same formats; without one the\n"
    "                            ChIP's own flanks (5 and 25 kb) and genome-wide\n"
    "                            density are the background, which cannot correct\n"
    "                            copy-number gains or open-chromatin bias\n"
    "  -n, --name NAME           prefix of the output files [brenvik]\n"
    "  --outdir DIR              output directory [the current directory]\n"
    "  -g, --genome NAME         chromosome sizes of hg19, hg38, mm10 or mm39\n"
    "  --chrom-sizes FILE        chromosome sizes from a two-column file\n"
    "                            (neither: the header of an alignment file)\n"
    "  -f, --format F            auto, bam, bampe, sam, cram or bed [auto]\n"
    "  --fragment-length N       fragment length each read is extended to\n"
    "                            [estimated from the reads]\n"
    "  --fdr Q                   report regions with q-value at most Q; 1 reports\n"
    "                            every scored region [0.05]\n"
    "  -p, --pvalue P            report regions with p-value at most P instead\n"
    "                            (--fdr is then not used) [none]\n"
    "  --seed N                  seed of random draws; a call draws none, so its\n"
    "                            results do not depend on it [1]\n"
    "  --threads N               threads in all: contigs side by side and the\n"
    "                            readers; the results do not depend on it\n"
    "                            [all cores the process may use]\n"
    "  --window-size N           window width of the background threshold [100000]\n"
    "  --mappable BED            mappable regions: no call outside them, reads\n"
    "                            there dropped [the whole genome]\n"
    "  --blacklist BED           regions where no peak is reported [none]\n"
    "  --min-mapq N              lowest mapping quality kept, alignments [0]\n"
    "  --assay A                 chip, atac or cutandrun [chip]:\n"
    "                            atac: each read's 5' end, or both ends of a\n"
    "                            pair, as a Tn5 insertion (+4/-5) in a window of\n"
    "                            200 bp (--fragment-length) around it; duplicate\n"
    "                            insertions removed (one per position and strand)\n"
    "                            cutandrun (CUT&RUN, CUT&Tag): pairs as their\n"
    "                            fragments; duplicates kept; the IgG control\n"
    "                            optional\n"
    "  --max-duplicates N        reads counted per position and strand [1; all\n"
    "                            with --assay cutandrun]\n"
    "  --call-summits            a line per maximum of a peak that the reads\n"
    "                            support, each with its own summit [one per peak]\n"
    "  --broad                   also call broad domains (histone marks): writes\n"
    "                            NAME_peaks.broadPeak, NAME_peaks.gappedPeak and\n"
    "                            the domains in NAME_peaks.tsv [off]\n"
    "  --replicates              each -t is one biological replicate: the peaks\n"
    "                            of the pooled reads that pass IDR between the\n"
    "                            replicates, with pseudo-replicates as the check;\n"
    "                            one -c for all, or one per -t in order [off]\n"
    "  --idr X                   with --replicates: largest global IDR kept [0.05]\n"
    "  --swap-check              also run the pipeline with ChIP and control\n"
    "                            swapped: its calls at the cut-off estimate the\n"
    "                            false ones (about twice the work) [off]\n"
    "  --tracks [FORMAT]         also write coverage tracks: bigwig or bedgraph\n"
    "                            (gzipped) [bigwig]\n"
    "  --track-kinds LIST        which tracks, comma-separated (implies --tracks):\n"
    "                            pileup (NAME_chip, NAME_control: the ChIP pileup and\n"
    "                            the ChIP expected from the control), fe\n"
    "                            (NAME_fold_enrichment), logp (NAME_minus_log10_p),\n"
    "                            cpm (NAME_chip_cpm, NAME_control_cpm: per million\n"
    "                            counted ChIP fragments), all [pileup]\n"
    "  --keep-run                keep the prepared run directory DIR/NAME_run [removed]\n"
    "  --allow-beyond-contig     drop reads past their contig's end and go on;\n"
    "                            without it more than 0.1 % of a sample's reads\n"
    "                            there (reads of another assembly) are an error\n"
    "  --help, --version\n";

namespace {

// The whole text must be a number within the bounds, both included. strtol stops at the first
// character it cannot use, so "10x" and "1e5" are refused because something is left over. An empty
// text leaves nothing over and needs its own test.
long wholeNumber(const std::string& option, const char* text, long low, long high)
{
    char* end = nullptr;
    // strtol sets errno when a number does not fit a long but never clears it, so an old error
    // would otherwise refuse a good value.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || errno != 0 || value < low || value > high)
        throw CallError(option + " must be a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not '" + text + "'");
    return value;
}

double fraction(const std::string& option, const char* text)
{
    char* end = nullptr;
    double value = std::strtod(text, &end);
    // Written as "not inside the range" so that "nan", which fails every comparison, is refused
    // too. 0 is refused and 1 accepted; "1e-5" is fine.
    if (*text == '\0' || *end != '\0' || !(value > 0 && value <= 1))
        throw CallError(option + " must be a number above 0 and at most 1, not '" + text + "'");
    return value;
}

// Formats are named in either case (BED, bed), as other tools take them.
std::string lowercase(std::string text)
{
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127;
    // hence the cast.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// A request is capped at the cores this process may run on: 16 threads asked for with 8 cores
// allowed give 8. A count of 0 in the options takes all of them.
int threadsToUse(const CallOptions& o)
{
    cpu_set_t set;
    // The affinity mask respects limits such as taskset, which the machine's core count does not
    // show. If it cannot be read, the line below falls back on that count, and on 1 where even
    // that is unknown.
    int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
    if (cores < 1) cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return o.threads > 0 ? std::min(o.threads, cores) : cores;
}

// Reads the words from left to right and throws CallError at the first one that does not fit. When
// a single-value option is repeated the last value wins, while repeated -t and -c add to their
// lists.
CallOptions parseCallOptions(int given_argc, char** given_argv, bool& help, bool& version)
{
    // Words from here on, "--option=value" split, read as argv from 1.
    std::vector<std::string> words = splitInlineValues(
        given_argc, given_argv, {"--help", "--version", "--keep-run", "--swap-check", "--call-summits",
                             "--allow-beyond-contig"});
    // The command word goes in front, so that the options start at index 1 as in an ordinary argv.
    words.insert(words.begin(), given_argc > 0 ? given_argv[0] : "call");
    std::vector<char*> pointers;
    // The pointers lead into the strings of words, so words must not grow or change from here on.
    for (std::string& w : words) pointers.push_back(w.data());
    const int argc = static_cast<int>(pointers.size());
    char** argv = pointers.data();
    CallOptions o;
    help = version = false;
    using Setter = std::function<void(const char*)>;
    // Long option name to the action that stores its value. The setters hold references to o and
    // run during the loop below, so a bad value is reported while its word is being read. An
    // option that takes exactly one value needs just an entry here.
    const std::map<std::string, Setter> with_value = {
        {"--name", [&](const char* v) { o.name = v; }},
        {"--outdir", [&](const char* v) { o.outdir = v; }},
        {"--genome", [&](const char* v) { o.genome = v; }},
        {"--chrom-sizes", [&](const char* v) { o.chrom_sizes = v; }},
        {"--format", [&](const char* v) { o.format = lowercase(v); }},
        {"--fragment-length",
         [&](const char* v) { o.fragment_length = static_cast<int>(wholeNumber("--fragment-length", v, 1, 100000)); }},
        {"--fdr", [&](const char* v) { o.fdr = fraction("--fdr", v); }},
        {"--idr", [&](const char* v) { o.idr = fraction("--idr", v); }},
        {"--pvalue", [&](const char* v) { o.pvalue = fraction("--pvalue", v); }},
        {"--seed", [&](const char* v) { o.seed = static_cast<unsigned>(wholeNumber("--seed", v, 0, 2147483647)); }},
        {"--threads", [&](const char* v) { o.threads = wholeNumber("--threads", v, 1, 64); }},
        {"--window-size", [&](const char* v) { o.window_size = wholeNumber("--window-size", v, 1000, 100000000); }},
        {"--mappable", [&](const char* v) { o.mappable = v; }},
        {"--blacklist", [&](const char* v) { o.blacklist = v; }},
        {"--min-mapq", [&](const char* v) { o.min_mapq = wholeNumber("--min-mapq", v, 0, 255); }},
        {"--max-duplicates", [&](const char* v) { o.max_duplicates = wholeNumber("--max-duplicates", v, 1, 1000000); }},
        {"--assay", [&](const char* v) { o.assay = lowercase(v); }},
        {"--parent-pid", [&](const char* v) { o.parent_pid = wholeNumber("--parent-pid", v, 1, 2147483647); }},
        {"--track-kinds", [&](const char* v) {
             trackKindsNamed(lowercase(v));  // checked here, so a bad list fails before any work
             o.track_kinds = lowercase(v);
             // A format already given by --tracks is kept, and a later --tracks overwrites this
             // one, so both orders of "--tracks bedgraph" and "--track-kinds fe" end with
             // bedgraph.
             if (o.tracks.empty()) o.tracks = "bigwig";
         }},
    };
    const std::map<std::string, std::string> short_names = {{"-t", "--chip"}, {"-c", "--control"}, {"-n", "--name"},
                                                            {"-g", "--genome"}, {"-f", "--format"},
                                                            {"-p", "--pvalue"}};
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // From here on the long name stands for both, in the comparisons and in the error
        // messages: "-p 2" is reported as --pvalue.
        if (short_names.count(arg)) arg = short_names.at(arg);
        if (arg == "--help" || arg == "-h" || arg == "--version") {
            (arg == "--version" ? version : help) = true;
            // Returns before the checks at the end, so "--help" works without any -t. Words after
            // it are not read, but a mistake in front of it is still reported.
            return o;
        }
        if (arg == "--keep-run") {
            o.keep_run = true;
        } else if (arg == "--allow-beyond-contig") {
            o.allow_beyond_contig = true;
        } else if (arg == "--tracks") {
            // the format may be left out, as a flag
            bool named = i + 1 < argc && argv[i + 1][0] != '-';
            // The next word counts as the format unless it starts with '-': "--tracks --broad"
            // gives bigwig and leaves --broad to be read next, while "--tracks bedgraph" uses up
            // both words.
            o.tracks = named ? lowercase(argv[++i]) : "bigwig";
            // This can fail only for a format that was named, so argv[i] in the message is that
            // word and not the option.
            if (o.tracks != "bigwig" && o.tracks != "bedgraph")
                throw CallError("--tracks must be bigwig or bedgraph, not '" + std::string(argv[i]) + "'");
        } else if (arg == "--broad") {
            o.broad = true;
        } else if (arg == "--swap-check") {
            o.swap_check = true;
        } else if (arg == "--call-summits") {
            o.call_summits = true;
        } else if (arg == "--replicates") {
            o.replicates = true;
        } else if (arg == "--chip" || arg == "--control") {
            // One branch serves both samples; the reference picks the list the files are added to.
            std::vector<std::string>& files = arg == "--chip" ? o.chip : o.control;
            // The size beforehand shows how many files this one option brought: "-t a.bam b.bam -t
            // c.bam" leaves three files in chip and the groups 2 and 1. A single "-" is taken as a
            // file, not as an option.
            const size_t before = files.size();
            // every following word up to the next option is a file of the sample
            while (i + 1 < argc && !(argv[i + 1][0] == '-' && argv[i + 1][1] != '\0')) files.push_back(argv[++i]);
            if (files.size() == before) throw CallError(arg + " needs at least one file");
            (arg == "--chip" ? o.chip_groups : o.control_groups).push_back(files.size() - before);
        } else if (with_value.count(arg)) {
            if (i + 1 >= argc) throw CallError(arg + " needs a value");
            // The next word is the value even if it starts with '-', so "--seed -1" reaches
            // wholeNumber and is refused there for its range.
            with_value.at(arg)(argv[++i]);
        } else {
            throw CallError("unknown option or stray argument '" + arg + "' (see brenvik call --help)");
        }
    }
    // The checks from here on need the complete set of options, so the order in which they were
    // given does not matter.
    if (o.chip.empty()) throw CallError("-t/--chip FILE is required");
    if (o.outdir.empty()) throw CallError("--outdir must name a directory, not ''");
    if (!o.genome.empty() && !o.chrom_sizes.empty()) throw CallError("give --genome or --chrom-sizes, not both");
    checkFormat(o.format);
    checkAssay(o.assay);
    // 0 can only mean that --max-duplicates was not given, as the option itself takes no less than
    // 1. The number then comes from the assay's model, which is why the assay is checked first and
    // why this waits until --assay has surely been read.
    if (o.max_duplicates == 0) o.max_duplicates = assayModel(o.assay, o.fragment_length).max_duplicates;
    // the IDR pairs whole peaks: a peak's several summits would pair with themselves
    if (o.replicates && o.call_summits) throw CallError("give --replicates or --call-summits, not both");
    if (o.replicates && o.broad) throw CallError("give --replicates or --broad, not both");
    // Counts the -t options, not the files: "-t a.bam b.bam" is one pooled replicate and is
    // refused, "-t a.bam -t b.bam" is two.
    if (o.replicates && o.chip_groups.size() < 2)
        throw CallError("--replicates needs two or more -t, one per replicate");
    // No -c at all passes, and so does a single one. With three -t, two -c are refused, because it
    // would be open which control belongs to which replicate.
    if (o.replicates && o.control_groups.size() > 1 && o.control_groups.size() != o.chip_groups.size())
        throw CallError("--replicates takes one -c for every replicate or one per -t, not " +
                        std::to_string(o.control_groups.size()) + " for " + std::to_string(o.chip_groups.size()) +
                        " replicates");
    // The name is put in front of file names in the output directory; a '/' would lead to another
    // directory, and a '.' in front would make the files hidden.
    if (o.name.empty() || o.name.find('/') != std::string::npos || o.name[0] == '.')
        throw CallError("-n/--name must be a plain file name prefix, not '" + o.name + "'");
    return o;
}

// Undoes the flattening of the parser: files a, b, c with the groups 2 and 1 give {a, b} and {c}.
// The sizes must not add up to more than the number of files, since the ranges are taken without a
// check. No groups give an empty result.
std::vector<std::vector<std::string>> fileGroups(const std::vector<std::string>& files,
                                                 const std::vector<size_t>& groups)
{
    std::vector<std::vector<std::string>> out;
    size_t first = 0;
    for (size_t size : groups) {
        out.emplace_back(files.begin() + static_cast<std::ptrdiff_t>(first),
                         files.begin() + static_cast<std::ptrdiff_t>(first + size));
        first += size;
    }
    return out;
}

// Lists the settings in a fixed order, as the same pairs of strings that writeTableHeader takes
// for its header. Values are those after parsing, so defaults appear as well as options that were
// given.
std::vector<std::pair<std::string, std::string>> settingsOf(const CallOptions& o)
{
    auto joined = [](const std::vector<std::string>& files) {
        std::string s;
        for (const std::string& f : files) s += (s.empty() ? "" : ",") + f;
        return s;
    };
    // "-" marks a setting that is not in use, and zero stands for "estimate" or "all" where the
    // program chooses. threads is the number asked for, not the one threadsToUse settles on;
    // max_duplicates has already been filled in from the assay by the parser; replicates is the
    // number of -t groups, or 0 when the mode is off.
    std::vector<std::pair<std::string, std::string>> settings = {{"chip", joined(o.chip)},
            {"control", o.control.empty() ? "-" : joined(o.control)},
            {"name", o.name},
            {"outdir", o.outdir},
            {"genome", o.genome.empty() ? "-" : o.genome},
            {"chrom_sizes", o.chrom_sizes.empty() ? "-" : o.chrom_sizes},
            {"format", o.format},
            {"fragment_length", o.fragment_length > 0 ? std::to_string(o.fragment_length) : "estimate"},
            {"fdr", shortestNumber(o.fdr)},
            {"pvalue", o.pvalue > 0 ? shortestNumber(o.pvalue) : "-"},
            {"seed", std::to_string(o.seed)},
            {"threads", o.threads > 0 ? std::to_string(o.threads) : "all"},
            {"window_size", std::to_string(o.window_size)},
            {"mappable", o.mappable.empty() ? "-" : o.mappable},
            {"blacklist", o.blacklist.empty() ? "-" : o.blacklist},
            {"min_mapq", std::to_string(o.min_mapq)},
            {"assay", o.assay},
            {"max_duplicates", std::to_string(o.max_duplicates)},
            {"swap_check", o.swap_check ? "1" : "0"},
            {"call_summits", o.call_summits ? "1" : "0"},
            {"replicates", o.replicates ? std::to_string(o.chip_groups.size()) : "0"},
            {"idr", o.replicates ? std::to_string(o.idr) : "-"},
            {"tracks", o.tracks.empty() ? "-" : o.tracks},
            {"track_kinds", o.tracks.empty() ? "-" : o.track_kinds},
            {"keep_run", o.keep_run ? "1" : "0"},
            {"allow_beyond_contig", o.allow_beyond_contig ? "1" : "0"}};
    if (o.broad) settings.push_back({"broad", "1"});  // only then: the sharp mode's header stays as it was
    return settings;
}
