// brenvik-benchsim: ChIP and control reads with planted enriched regions and
// artefacts, and the truth to score peak calls against; the same for a seed.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "genome.h"
#include "output.h"
#include "plan.h"
#include "sample.h"

namespace {

// Goes to standard output for --help and to standard error after any error message.
const char* const USAGE =
    "Usage: brenvik-benchsim --outdir DIR (--chrom-sizes FILE | --scaffolds N)\n"
    "                        [--reads N] [--control-reads N] [--seed N] [--paired] [--strong]\n"
    "                        [--close-pairs N] [--histone]\n"
    "\n"
    "Writes into DIR: chip.bed and control.bed (100-bp single-end reads, BED6), or\n"
    "with --paired chip.bam and control.bam (properly paired mates); truth.tsv\n"
    "(planted sharp and broad regions with strength and strength third, and the\n"
    "copy-number gains, background bumps and ChIP pileups); genome.chrom.sizes.\n"
    "  --chrom-sizes FILE  the genome, 'name length' lines\n"
    "  --scaffolds N       a draft assembly of N scaffolds of 5-500 kb instead\n"
    "  --reads N           ChIP reads (fragments when paired) [2000000]\n"
    "  --control-reads N   control reads [as --reads]\n"
    "  --seed N            [1]\n"
    "  --strong            planted strengths from the top third of their range only\n"
    "  --close-pairs N     also N pairs of sharp regions side by side per Mb [0]\n"
    "  --assay A           atac: pairs with the nucleosomal ladder of lengths, no\n"
    "                      gains or bumps (no control would show them);\n"
    "                      cutandtag: pairs, planted regions 10x as strong over a\n"
    "                      sparse background, 30 % of the fragments duplicated,\n"
    "                      a control of a tenth of the reads (IgG)\n"
    "  --histone           histone-mark domains of 1-100 kb at fold 1.3-4, patchy\n"
    "                      inside, instead of sharp and broad regions (truth\n"
    "                      kind broad, strength the domain's fold)\n";

// Parses a decimal option value and throws unless the whole text is a number of at least the given
// minimum. The option name serves only the message.
int64_t wholeNumber(const char* option, const char* text, int64_t least)
{
    char* end = nullptr;
    // strtoll reports overflow through errno but never clears it, so an old value would look like
    // a failure.
    errno = 0;
    long long n = std::strtoll(text, &end, 10);
    // An empty text leaves end at its terminator and needs its own test. For "12x" end stops at
    // the x, which is rejected.
    if (*text == '\0' || *end != '\0' || errno != 0 || n < least)
        throw std::runtime_error(std::string(option) + " must be a whole number of at least " + std::to_string(least) +
                                 ", not '" + text + "'");
    return n;
}

// What the command line asks for. The settings go on to the planning and drawing steps, while the
// other members are used up in parse or main.
struct Options {
    std::string outdir, sizes;
    int scaffolds = 0;
    bool paired = false;
    // -1 means not given. The option itself accepts only 1 and above, so a test for a positive
    // value tells the two apart.
    int64_t control_reads = -1;
    double control_share = 1;  // of the ChIP reads, unless --control-reads
    BenchSettings settings;
};

// Reads all options first and then checks and combines them, so the order in which they're given
// doesn't matter for the control size.
Options parse(int argc, char** argv)
{
    // The letters are only labels for the switch. The short option string passed to getopt_long is
    // empty, so "-o" isn't accepted for --outdir.
    static const option LONG[] = {{"outdir", required_argument, nullptr, 'o'},
                                  {"chrom-sizes", required_argument, nullptr, 'g'},
                                  {"scaffolds", required_argument, nullptr, 'a'},
                                  {"reads", required_argument, nullptr, 'r'},
                                  {"control-reads", required_argument, nullptr, 'c'},
                                  {"seed", required_argument, nullptr, 's'},
                                  {"paired", no_argument, nullptr, 'p'},
                                  {"strong", no_argument, nullptr, 'S'},
                                  {"close-pairs", required_argument, nullptr, 'P'},
                                  {"assay", required_argument, nullptr, 'A'},
                                  {"histone", no_argument, nullptr, 'H'},
                                  {"help", no_argument, nullptr, 'h'},
                                  {nullptr, 0, nullptr, 0}};
    Options o;
    // Silences getopt's own message, so that an unknown option is reported once, through the
    // exception.
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, "", LONG, nullptr)) != -1;) {
        switch (c) {
        case 'o': o.outdir = optarg; break;
        case 'g': o.sizes = optarg; break;
        case 'a': o.scaffolds = static_cast<int>(wholeNumber("--scaffolds", optarg, 1)); break;
        case 'r': o.settings.chip_reads = wholeNumber("--reads", optarg, 1); break;
        case 'c': o.control_reads = wholeNumber("--control-reads", optarg, 1); break;
        case 's': o.settings.seed = static_cast<uint64_t>(wholeNumber("--seed", optarg, 0)); break;
        case 'p': o.paired = true; break;
        case 'S': o.settings.strength_floor = 2.0 / 3.0; break;
        case 'A':
            if (std::string(optarg) == "atac") {
                // Implies --paired, so the output is BAM without the user asking for it.
                o.paired = o.settings.ladder = true;
                o.settings.fragment_mean = 100;  // the planted regions' reach: ends of short fragments
                o.settings.read_length = 30;     // shorter than the shortest fragments
                // Gains and bumps stand for what a control shares with the
                // ChIP; an ATAC library has none to show them.
                o.settings.gains_per_mb = o.settings.bumps_per_mb = 0;
            } else if (std::string(optarg) == "cutandtag") {
                o.paired = true;
                o.settings.signal_boost = 10;
                o.settings.duplicate_share = 0.3;
                // Only a default: an explicit --control-reads still wins. With --reads 1000000 and
                // no such option the control gets 100000.
                o.control_share = 0.1;
            } else {
                throw std::runtime_error(std::string("--assay must be atac or cutandtag, not '") + optarg + "'");
            }
            break;
        case 'P': o.settings.close_pairs_per_mb = static_cast<double>(wholeNumber("--close-pairs", optarg, 0)); break;
        case 'H': o.settings.histone = true; break;
        case 'h': std::fputs(USAGE, stdout); std::exit(0);
        // getopt_long has already stepped past the offending argument, so it is the one before
        // optind.
        default: throw std::runtime_error(std::string("unknown or incomplete option '") + argv[optind - 1] + "'");
        }
    }
    if (o.outdir.empty() || optind < argc) throw std::runtime_error("--outdir DIR is required");
    // Both sides ask whether a source is absent. They are equal when neither is given and when
    // both are, and either case is an error.
    if (o.sizes.empty() == (o.scaffolds == 0)) throw std::runtime_error("give one of --chrom-sizes FILE and --scaffolds N");
    // Worked out after the loop because --reads may follow --assay. At least one control read is
    // kept: a tenth of 3 reads rounds to 0 and is raised to 1.
    o.settings.control_reads = o.control_reads > 0 ? o.control_reads
                                                   : std::max<int64_t>(1, std::llround(o.control_share * o.settings.chip_reads));
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        Options o = parse(argc, argv);
        BenchSettings& s = o.settings;
        // This one generator runs through the assembly, the plan, the ChIP draw and the control
        // draw in turn. Reordering these calls or adding a draw changes the data that a given seed
        // yields.
        Random random(s.seed);
        // The contigs must be in the settings before planning, since the plan, the draws and the
        // writers all receive them through s. A sizes file takes nothing from the generator.
        s.contigs = o.sizes.empty() ? draftAssembly(o.scaffolds, random) : readSizes(o.sizes);
        Plan plan = planData(s, random);
        std::vector<Fragment> chip = drawChip(s, plan, random);
        std::vector<Fragment> control = drawControl(s, plan, random);

        std::error_code ec;
        // The directory is made only after all data is drawn, so a bad sizes file leaves nothing
        // behind. An existing directory isn't an error, which is why ec is tested and not the
        // return value.
        std::filesystem::create_directories(o.outdir, ec);
        if (ec) throw std::runtime_error("cannot create " + o.outdir + ": " + ec.message());
        const std::string dir = o.outdir + "/";
        if (o.paired) {
            writeReadsBam(dir + "chip.bam", s, chip);
            writeReadsBam(dir + "control.bam", s, control);
        } else {
            // The fragments are handed over, as nothing below needs them; the closing message
            // takes its read numbers from the settings.
            writeReadsBed(dir + "chip.bed", s, std::move(chip));
            writeReadsBed(dir + "control.bed", s, std::move(control));
        }
        writeTruth(dir + "truth.tsv", s, plan);
        writeSizes(dir + "genome.chrom.sizes", s.contigs);
        std::printf("brenvik-benchsim: %lld ChIP and %lld control %s, %zu features in %s\n",
                    static_cast<long long>(s.chip_reads), static_cast<long long>(s.control_reads),
                    o.paired ? "fragments" : "reads", plan.features.size(), o.outdir.c_str());
    } catch (const std::exception& e) {
        // Every failure thrown above ends here, from a bad option to a failed write, and gives
        // status 1. Files finished before a failed write stay in the directory.
        std::fprintf(stderr, "brenvik-benchsim: error: %s\n%s", e.what(), USAGE);
        return 1;
    }
    return 0;
}
