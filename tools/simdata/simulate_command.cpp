/*
 * Parses the command line, simulates in memory, then writes the files and prints a summary. Help
 * and version return before any simulation, and writing starts only once the data is complete. A
 * std::exception from any step becomes one message on stderr and status 1.
 */
#include "simulate_command.h"

#include <cstdio>
#include <string>

#include "output.h"
#include "settings.h"
#include "simulate.h"

namespace {

const char* const USAGE_HEAD =
    "Usage: brenvik simulate --outdir DIR [--seed N]\n"
    "\n"
    "Writes DIR/chip.bed.gz and DIR/control.bed.gz (BED6 reads), DIR/truth.bed\n"
    "(the planted enriched regions) and DIR/genome.chrom.sizes: three chromosomes\n"
    "of 2 to 5 Mb.\n"
    "\n"
    "Options:\n";

}  // namespace

int simulateCommand(const char* program, int argc, char** argv)
{
    std::string outdir;
    // Without a seed on the command line the default of 1 stays, so plain runs repeat the same
    // data.
    SimSettings settings;
    try {
        const GivenSettings given = parseSettings(SIMULATE, argc - 1, argv + 1);
        if (given.help) {
            std::fputs((USAGE_HEAD + settingsHelp(SIMULATE) + "  --help, --version\n").c_str(), stdout);
            return 0;
        }
        if (given.version) {
            std::printf("%s %s\n", program, BRENVIK_VERSION);
            return 0;
        }
        for (const GivenSetting& g : given.given) {
            // Whatever is not outdir is taken as the seed, so a further setting in SIMULATE needs
            // its own branch here.
            if (std::string(g.setting->key) == "outdir") outdir = g.word;
            else settings.seed = static_cast<uint64_t>(g.whole);
        }
        SimData data = simulate(settings);
        writeSimData(outdir, settings, data);
        std::printf("%s: %zu ChIP reads, %zu control reads, %zu planted regions in %s\n", program, data.chip.size(),
                    data.control.size(), data.peaks.size(), outdir.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: error: %s\n", program, e.what());
        return 1;
    }
    return 0;
}
