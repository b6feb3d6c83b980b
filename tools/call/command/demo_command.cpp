#include "demo_command.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "settings.h"

#ifndef BRENVIK_INSTALL_RLIB
#define BRENVIK_INSTALL_RLIB "lib/R/site-library"
#endif

namespace {

const char* const DEMO_USAGE_HEAD =
    "Usage: brenvik demo [--outdir DIR] [--seed N]\n"
    "\n"
    "Simulates a small genome with planted enriched regions, calls peaks on it\n"
    "through the R package and reports recall, precision and the plots.\n"
    "Needs R (Rscript) with the brenvik R package, which the install puts\n"
    "beside this command.\n"
    "\n"
    "Options:\n";

// The demo's one line of R.  Its words follow --args, which Rscript passes on
// with them, so that a directory named like an option of Rscript stays a name.
const char* const DEMO_EXPRESSION =
    "a <- commandArgs(TRUE)[-1]; invisible(brenvik::brenvik_demo(outdir = a[1], seed = as.numeric(a[2])))";

bool isFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The directory of this executable, links resolved: an install's bin or a build.
std::string ownDirectory()
{
    char path[PATH_MAX];
    if (realpath("/proc/self/exe", path) == nullptr) return "";
    std::string self = path;
    return self.substr(0, self.rfind('/'));
}

// The R library holding the package: the install's beside bin, or a build's
// rlib (make rpkg); empty when neither, and R's own search path decides.
std::string packageLibrary(const std::string& own)
{
    for (const std::string& lib : {own + "/../" BRENVIK_INSTALL_RLIB, own + "/rlib"})
        if (isFile(lib + "/brenvik/DESCRIPTION")) return lib;
    return "";
}

void prependToPath(const char* variable, const std::string& dir)
{
    const char* old = std::getenv(variable);
    std::string value = old != nullptr && *old != '\0' ? dir + ":" + old : dir;
    setenv(variable, value.c_str(), 1);
}

int usageError(const std::string& message)
{
    const bool pointed = message.find("--help)") != std::string::npos;  // already says where to look
    std::fprintf(stderr, "brenvik demo: error: %s%s\n", message.c_str(), pointed ? "" : " (see brenvik demo --help)");
    return 1;
}

}  // namespace

int runDemoCommand(int argc, char** argv)
{
    std::string outdir = settingKeyed(DEMO, "outdir")->default_value;
    std::string seed = settingKeyed(DEMO, "seed")->default_value;
    try {
        const GivenSettings given = parseSettings(DEMO, argc - 1, argv + 1);
        if (given.help || given.version) {
            if (given.help) std::fputs((DEMO_USAGE_HEAD + settingsHelp(DEMO) + "  --help, --version\n").c_str(), stdout);
            else std::printf("brenvik %s\n", BRENVIK_VERSION);
            return 0;
        }
        for (const GivenSetting& g : given.given) (std::string(g.setting->key) == "outdir" ? outdir : seed) = g.word;
    } catch (const Failure& e) {
        return usageError(e.what());
    }
    if (outdir.empty()) return usageError("--outdir needs a directory");

    // The package runs the command on the PATH: this one, and the library
    // installed with it, so the demo tries what was installed together.
    std::string own = ownDirectory();
    if (!own.empty()) {
        std::string lib = packageLibrary(own);
        if (!lib.empty()) prependToPath("R_LIBS", lib);
        prependToPath("PATH", own);
    }
    std::fflush(stdout);
    const char* args[] = {"Rscript", "--vanilla", "-e", DEMO_EXPRESSION, "--args", outdir.c_str(), seed.c_str(),
                          nullptr};
    execvp(args[0], const_cast<char* const*>(args));
    std::fprintf(stderr, "brenvik demo: error: cannot run Rscript (%s): the demo needs R; on Debian: apt-get install "
                 "r-base-core\n", std::strerror(errno));
    return 1;
}
