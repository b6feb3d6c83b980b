// brenvik-prep: aligned reads of a ChIP sample and its control in, a run
// directory for the engine out.
#include <cstdio>

#include <htslib/hts_log.h>

#include "failure.h"
#include "interrupt.h"
#include "prep.h"

int main(int argc, char** argv)
{
    startInterruptWatch("brenvik-prep");
    hts_set_log_level(HTS_LOG_OFF);  // our own messages say what went wrong, and where
    try {
        bool help = false, version = false;
        PrepOptions options = parseOptions(argc, argv, help, version);
        if (help) {
            std::fputs(prepUsage().c_str(), stdout);
            return 0;
        }
        if (version) {
            std::printf("brenvik-prep %s\n", BRENVIK_VERSION);
            return 0;
        }
        runPrep(options, stdout);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "brenvik-prep: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
