#include <getopt.h>

#include <climits>
#include <cstdlib>

#include "failure.h"
#include "prep.h"

const char* const PREP_VERSION = BRENVIK_VERSION_TEXT;

const char* const USAGE =
    "Usage: brenvik-prep --chip FILE --control FILE --outdir DIR [options]\n"
    "\n"
    "Turns the aligned reads of a ChIP sample and of its control (BAM, SAM, CRAM,\n"
    "or BED with the strand in column 6, plain or gzipped) into a run directory for\n"
    "the Brenvik engine.\n"
    "\n"
    "Options:\n"
    "  --genome NAME           contig lengths of hg19, hg38, mm10 or mm39\n"
    "  --chrom-sizes FILE      contig lengths from a two-column file, every\n"
    "                          contig listed is prepared (neither: every contig\n"
    "                          of the alignment header; BED input needs one)\n"
    "  --fragment-length N     fragment length each read is extended to [from the\n"
    "                          data: the median of the pairs' fragments, or for\n"
    "                          single-end reads the strands' cross-correlation]\n"
    "  --window-size N         window width in bases [100000]\n"
    "  --mappable BED          mappable regions (default: the whole genome); reads\n"
    "                          whose 5' base lies outside them are dropped\n"
    "  --blacklist BED         regions taken out of the mappable ones; reads\n"
    "                          whose 5' base lies in one are dropped\n"
    "  --min-mapq N            lowest mapping quality kept, alignment input [0]\n"
    "  --format F              auto, bam, bampe, sam, cram or bed [auto]; bampe:\n"
    "                          paired-end alignments, one fragment per proper pair\n"
    "                          (auto finds them from the flags)\n"
    "  --threads N             decompression threads for BAM and CRAM [2]\n"
    "  --allow-beyond-contig   drop reads past their contig's end and go on; without\n"
    "                          it more than 0.1 % of a sample's reads there (reads\n"
    "                          of another assembly) are an error\n"
    "  --help, --version\n";

namespace {

int intArgument(const char* name, const char* text, int low, int high)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < low || value > high)
        throw PrepError(std::string("--") + name + " must be a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not '" + text + "'");
    return static_cast<int>(value);
}

}  // namespace

PrepOptions parseOptions(int argc, char** argv, bool& help, bool& version)
{
    static const option LONG[] = {
        {"chip", required_argument, nullptr, 'c'},        {"control", required_argument, nullptr, 'i'},
        {"outdir", required_argument, nullptr, 'o'},      {"genome", required_argument, nullptr, 'g'},
        {"chrom-sizes", required_argument, nullptr, 's'}, {"fragment-length", required_argument, nullptr, 'f'},
        {"window-size", required_argument, nullptr, 'w'}, {"mappable", required_argument, nullptr, 'm'},
        {"blacklist", required_argument, nullptr, 'b'},   {"min-mapq", required_argument, nullptr, 'q'},
        {"format", required_argument, nullptr, 'F'},      {"threads", required_argument, nullptr, 't'},
        {"help", no_argument, nullptr, 'h'},              {"version", no_argument, nullptr, 'V'},
        {"allow-beyond-contig", no_argument, nullptr, 'A'},
        {nullptr, 0, nullptr, 0}};
    PrepOptions o;
    help = version = false;
    optind = 0;  // getopt restarts fully, so the parser can run more than once
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, "", LONG, nullptr)) != -1) {
        switch (c) {
            case 'c': o.chip = optarg; break;
            case 'i': o.control = optarg; break;
            case 'o': o.outdir = optarg; break;
            case 'g': o.genome = optarg; break;
            case 's': o.chrom_sizes = optarg; break;
            case 'f': o.fragment_length = intArgument("fragment-length", optarg, 1, 100000); break;
            case 'w': o.window_size = intArgument("window-size", optarg, 1, INT_MAX); break;
            case 'm': o.mappable = optarg; break;
            case 'b': o.blacklist = optarg; break;
            case 'q': o.min_mapq = intArgument("min-mapq", optarg, 0, 255); break;
            case 'F': o.format = optarg; break;
            case 't': o.threads = intArgument("threads", optarg, 1, 64); break;
            case 'A': o.allow_beyond_contig = true; break;
            case 'h': help = true; return o;
            case 'V': version = true; return o;
            default:
                throw PrepError(std::string("unknown or incomplete option '") + argv[optind - 1] + "'");
        }
    }
    if (optind < argc) throw PrepError(std::string("unexpected argument '") + argv[optind] + "'");
    if (o.chip.empty() || o.control.empty() || o.outdir.empty())
        throw PrepError("--chip, --control and --outdir are required");
    if (!o.genome.empty() && !o.chrom_sizes.empty()) throw PrepError("give --genome or --chrom-sizes, not both");
    checkFormat(o.format);
    return o;
}

const char* const READ_FORMATS[] = {"auto", "bam", "bampe", "sam", "cram", "bed", nullptr};

void checkFormat(const std::string& format)
{
    for (const char* const* f = READ_FORMATS; *f != nullptr; f++)
        if (format == *f) return;
    throw PrepError("--format must be auto, bam, bampe, sam, cram or bed, not '" + format + "'");
}
