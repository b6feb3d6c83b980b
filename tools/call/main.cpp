// brenvik: the command line of the product pipeline; `brenvik call` runs it.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unistd.h>

#include <htslib/hts_log.h>

#include "call.h"
#include "command_line.h"
#include "demo_command.h"
#include "describe.h"
#include "failure.h"
#include "hold_outdir.h"
#include "interrupt.h"
#include "options.h"

namespace {

const char* const USAGE =
    "Usage: brenvik call [options]   call peaks (brenvik call --help)\n"
    "       brenvik demo [options]   the demo on simulated reads (brenvik demo --help)\n"
    "       brenvik describe         the names other tools must agree with\n"
    "       brenvik describe --settings   every setting: option, type, default, bounds\n"
    "       brenvik --version\n";

bool isOneOf(const char* arg, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (std::strcmp(arg, n) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // The demo hands over to R, which must get the signals as a user sends them.
    if (argc >= 2 && std::strcmp(argv[1], "demo") == 0) return runDemoCommand(argc - 1, argv + 1);
    startInterruptWatch(argc >= 2 && argv[1][0] != '-' ? std::string("brenvik ") + argv[1] : "brenvik");
    hts_set_log_level(HTS_LOG_OFF);  // our own messages say what went wrong, and where
    // A reader of the messages that goes away (a killed R session) must not
    // end the process in the middle of its clean-up: writes fail instead.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc >= 2 && std::strcmp(argv[1], "hold-outdir") == 0) return holdOutdir(argc - 1, argv + 1);
    // The engine's notices go where the messages go, never into a pipe of
    // results; standard output proper is kept for --help.
    FILE* out = fdopen(dup(STDOUT_FILENO), "w");
    dup2(STDERR_FILENO, STDOUT_FILENO);
    FILE* answer = out != nullptr ? out : stderr;  // help and version, asked for: standard output
    if (argc >= 2 && isOneOf(argv[1], {"--version"})) {
        std::fprintf(answer, "brenvik %s\n", BRENVIK_VERSION);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "describe") == 0) {
        describe(answer);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "describe") == 0 && std::strcmp(argv[2], "--settings") == 0) {
        writeSettingsTable(answer);
        return 0;
    }
    if (argc >= 2 && isOneOf(argv[1], {"--help", "-h", "help"})) {
        std::fputs(USAGE, answer);
        return 0;
    }
    if (argc < 2 || std::strcmp(argv[1], "call") != 0) {
        std::fputs(USAGE, stderr);
        return 1;
    }
    Progress progress;
    try {
        bool help = false, version = false;
        CallOptions options = parseCallOptions(argc - 1, argv + 1, help, version);
        if (help || version) {
            if (help) std::fputs(callUsage().c_str(), answer);
            else std::fprintf(answer, "brenvik %s\n", BRENVIK_VERSION);
            return 0;
        }
        runCall(options, commandLine(argc, argv), progress);
    } catch (const std::exception& e) {
        yieldToStop();
        std::fprintf(stderr, "brenvik call: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
