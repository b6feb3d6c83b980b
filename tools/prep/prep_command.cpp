#include "prep_command.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <htslib/hts_log.h>

#include "interrupt.h"
#include "prep.h"

namespace {

// Which directory stands at `path` now; none: 0.
ino_t standing(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The run directory's own clean-up ends with it, just after the commit, a
// moment before this command is done: a stop in between takes away the
// directory this run put in place (not the one it found there), as its
// message says.
class FinishedDirOnStop {
public:
    explicit FinishedDirOnStop(const std::string& target)
        : target_(target), found_(standing(target)), cleanup_([this] { removeIfOurs(); })
    {
    }

private:
    void removeIfOurs() const
    {
        const ino_t now = standing(target_);
        if (now == 0 || now == found_) return;
        std::string aside = target_ + ".old-" + std::to_string(::getpid()) + "-XXXXXX";
        removeWhileWritten(target_, mkdtemp(aside.data()) != nullptr ? aside : target_ + ".stopped");
    }

    std::string target_;
    ino_t found_;
    StopCleanup cleanup_;
};

}  // namespace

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
        FinishedDirOnStop finished(options.outdir);
        runPrep(options, stdout);
        std::lock_guard<std::recursive_mutex> hold(stopLock());
        workIsDone();  // the directory is in place: a stop from here on is too late to undo it
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: error: %s\n", program, e.what());
        return 1;
    }
    return 0;
}
