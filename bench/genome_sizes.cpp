// A built-in assembly's contigs as a two-column sizes file, for the tools
// that convert the benchmarks' reads (BED to BAM).
//   genome_sizes NAME
#include <cstdio>
#include <exception>

#include "genome.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: genome_sizes NAME\n", stderr);
        return 2;
    }
    try {
        for (const Contig& c : builtinGenome(argv[1]).contigs())
            std::printf("%s\t%lld\n", c.name.c_str(), static_cast<long long>(c.length));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "genome_sizes: %s\n", e.what());
        return 1;
    }
    return 0;
}
