#include "call_command.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include <htslib/hts_log.h>

#include "call.h"
#include "describe.h"
#include "failure.h"
#include "interrupt.h"
#include "options.h"

namespace {

// The engine's notices go where the messages go, never into a pipe of
// results; standard output proper is kept for what the user asked for
// (--help, --version, describe), which this gives.
FILE* keepStdoutForAnswers()
{
    FILE* out = fdopen(dup(STDOUT_FILENO), "w");
    dup2(STDERR_FILENO, STDOUT_FILENO);
    return out != nullptr ? out : stderr;
}

}  // namespace

int callCommand(int argc, char** argv, const std::string& line)
{
    startInterruptWatch("brenvik call");
    hts_set_log_level(HTS_LOG_OFF);  // our own messages say what went wrong, and where
    // A reader of the messages that goes away (a killed R session) must not
    // end the process in the middle of its clean-up: writes fail instead.
    std::signal(SIGPIPE, SIG_IGN);
    FILE* answer = keepStdoutForAnswers();
    Progress progress;
    try {
        bool help = false, version = false;
        CallOptions options = parseCallOptions(argc, argv, help, version);
        if (help || version) {
            if (help) std::fputs(callUsage().c_str(), answer);
            else std::fprintf(answer, "brenvik %s\n", BRENVIK_VERSION);
            if (std::fflush(answer) != 0 || std::ferror(answer) != 0)
                throw CallError(std::string("cannot write standard output: ") + std::strerror(errno));
            return 0;
        }
        runCall(options, line, progress);
    } catch (const std::exception& e) {
        yieldToStop();
        std::fprintf(stderr, "brenvik call: error: %s\n", e.what());
        return 1;
    }
    return 0;
}

int describeCommand(int argc, char** argv)
{
    if (argc == 1) {
        describe(stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--settings") == 0) {
        writeSettingsTable(stdout);
        return 0;
    }
    std::fputs("Usage: brenvik describe [--settings]\n", stderr);
    return 1;
}
