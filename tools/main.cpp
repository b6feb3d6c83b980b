// brenvik: one command for every stage, `brenvik prep | call | simulate |
// describe | demo`.  Run under the name brenvik-prep or brenvik-simdata (a
// link, as older scripts call it) it is that subcommand.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "call_command.h"
#include "command_line.h"
#include "demo_command.h"
#include "hold_outdir.h"
#include "interrupt.h"
#include "prep_command.h"
#include "settings.h"
#include "simulate_command.h"

namespace {

const char* const USAGE =
    "Usage: brenvik call [options]           call peaks\n"
    "       brenvik prep [options]           aligned reads to a run directory\n"
    "       brenvik simulate [options]       a small simulated data set\n"
    "       brenvik demo [options]           the demo on simulated reads\n"
    "       brenvik describe [--settings]    the names and settings other tools must\n"
    "                                        agree with\n"
    "       brenvik COMMAND --help           a command's options\n"
    "       brenvik --version\n";

bool is(const char* word, const char* name) { return std::strcmp(word, name) == 0; }

const char* baseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

}  // namespace

namespace {

int dispatch(int argc, char** argv)
{
    const char* invoked = argc > 0 ? baseName(argv[0]) : "brenvik";
    if (is(invoked, "brenvik-prep")) return prepCommand("brenvik-prep", argc, argv);
    if (is(invoked, "brenvik-simdata")) return simulateCommand("brenvik-simdata", argc, argv);
    if (argc < 2) {
        std::fputs(USAGE, stderr);
        return 1;
    }
    const char* command = argv[1];
    // The demo hands over to R, which must get the signals as a user sends them.
    if (is(command, "demo")) return runDemoCommand(argc - 1, argv + 1);
    if (is(command, "call")) return callCommand(argc - 1, argv + 1, commandLine(argc, argv));
    if (is(command, "prep")) return prepCommand("brenvik prep", argc - 1, argv + 1);
    if (is(command, "simulate")) return simulateCommand("brenvik simulate", argc - 1, argv + 1);
    if (is(command, "describe")) return describeCommand(argc - 1, argv + 1);
    if (is(command, "hold-outdir")) {
        startInterruptWatch("brenvik hold-outdir");
        std::signal(SIGPIPE, SIG_IGN);  // the R session reading it may go away first
        return holdOutdir(argc - 1, argv + 1);
    }
    if (is(command, "--version")) {
        std::printf("brenvik %s\n", BRENVIK_VERSION);
        return 0;
    }
    if (is(command, "--help") || is(command, "-h") || is(command, "help")) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    std::fputs(USAGE, stderr);
    return 1;
}

}  // namespace

// Where what a command prints is its result (describe's tables, the help,
// the version), a print cut short by a full disk is a failure, not exit 0.
// (call checks its own; prep and simulate print their progress there,
// hold-outdir its handshake.)
int main(int argc, char** argv)
{
    const int status = dispatch(argc, argv);
    bool printed_result = false;
    for (const char* command : {"describe", "--version", "--help", "-h", "help"})
        printed_result = printed_result || (argc >= 2 && is(argv[1], command));
    if (status == 0 && printed_result && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)) {
        std::fprintf(stderr, "brenvik: cannot write standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return status;
}
