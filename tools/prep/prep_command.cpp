#include "prep_command.h"

#include <cstdio>

#include <htslib/hts_log.h>

#include "interrupt.h"
#include "prep.h"

int prepCommand(const char* program, int argc, char** argv)
{
    startInterruptWatch(program);
    hts_set_log_level(HTS_LOG_OFF);  // our own messages say what went wrong, and where
    try {
        bool help = false, version = false;
        PrepOptions options = parseOptions(argc, argv, help, version);
        if (help) {
            std::fputs(prepUsage().c_str(), stdout);
            return 0;
        }
        if (version) {
            std::printf("%s %s\n", program, BRENVIK_VERSION);
            return 0;
        }
        runPrep(options, stdout);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: error: %s\n", program, e.what());
        return 1;
    }
    return 0;
}
