#include "demo_command.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifndef BRENVIK_INSTALL_RLIB
#define BRENVIK_INSTALL_RLIB "lib/R/site-library"
#endif

namespace {

const char* const DEMO_USAGE =
    "Usage: brenvik demo [--outdir DIR] [--seed N]\n"
    "\n"
    "Simulates a small genome with planted enriched regions, calls peaks on it\n"
    "through the R package and reports recall, precision and the plots.\n"
    "Needs R (Rscript) with the brenvik R package, which the install puts\n"
    "beside this command.\n"
    "\n"
    "  --outdir DIR   where the data, the calls and the plots go [brenvik-demo]\n"
    "  --seed N       seed of the simulation and of the call [1]\n";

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

bool wholeNumber(const char* text)
{
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && errno == 0 && value >= 0 && value <= 2147483647;
}

int usageError(const std::string& message)
{
    std::fprintf(stderr, "brenvik demo: error: %s (see brenvik demo --help)\n", message.c_str());
    return 1;
}

}  // namespace

int runDemoCommand(int argc, char** argv)
{
    std::string outdir = "brenvik-demo";
    std::string seed = "1";
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(DEMO_USAGE, stdout);
            return 0;
        }
        if (arg != "--outdir" && arg != "--seed") return usageError("unknown option or stray argument '" + arg + "'");
        if (i + 1 >= argc) return usageError(arg + " needs a value");
        std::string value = argv[++i];
        if (arg == "--seed" && !wholeNumber(value.c_str()))
            return usageError("--seed must be a whole number from 0 to 2147483647, not '" + value + "'");
        (arg == "--outdir" ? outdir : seed) = value;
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
