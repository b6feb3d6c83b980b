// brenvik-simdata: writes a small synthetic ChIP-seq data set with planted
// enriched regions, the same for the same seed.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "output.h"
#include "simulate.h"

namespace {

const char* const USAGE =
    "Usage: brenvik-simdata --outdir DIR [--seed N]\n"
    "\n"
    "Writes DIR/chip.bed.gz and DIR/control.bed.gz (BED6 reads), DIR/truth.bed\n"
    "(the planted enriched regions) and DIR/genome.chrom.sizes: three chromosomes\n"
    "of 2 to 5 Mb.  The same seed [1] gives the same files.\n";

}  // namespace

int main(int argc, char** argv)
{
    static const option LONG[] = {{"outdir", required_argument, nullptr, 'o'},
                                  {"seed", required_argument, nullptr, 's'},
                                  {"help", no_argument, nullptr, 'h'},
                                  {nullptr, 0, nullptr, 0}};
    std::string outdir;
    SimSettings settings;
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, "", LONG, nullptr)) != -1) {
        if (c == 'o') {
            outdir = optarg;
        } else if (c == 's') {
            char* end = nullptr;
            settings.seed = std::strtoull(optarg, &end, 10);
            if (*optarg == '\0' || *optarg == '-' || *end != '\0') {
                std::fprintf(stderr, "brenvik-simdata: error: --seed must be a whole number, not '%s'\n", optarg);
                return 1;
            }
        } else if (c == 'h') {
            std::fputs(USAGE, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "brenvik-simdata: error: unknown or incomplete option '%s'\n%s", argv[optind - 1], USAGE);
            return 1;
        }
    }
    if (outdir.empty() || optind < argc) {
        std::fprintf(stderr, "brenvik-simdata: error: --outdir DIR is required\n%s", USAGE);
        return 1;
    }
    try {
        SimData data = simulate(settings);
        writeSimData(outdir, settings, data);
        std::printf("brenvik-simdata: %zu ChIP reads, %zu control reads, %zu planted regions in %s\n", data.chip.size(),
                    data.control.size(), data.peaks.size(), outdir.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brenvik-simdata: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
