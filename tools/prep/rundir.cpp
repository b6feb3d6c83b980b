#include "rundir.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "failure.h"
#include "interrupt.h"
#include "layout.h"

namespace fs = std::filesystem;

namespace {

std::string trimmed(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Directories beside the target are named TARGET.tmp-PID-XXXXXX (the one
// being built) and TARGET.old-PID-XXXXXX (the earlier one, moved aside for a
// moment), PID the process that made them.
std::string makeTemp(const std::string& target, const char* kind)
{
    std::string pattern = target + kind + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        throw PrepError("cannot create a directory beside " + target + ": " + std::strerror(errno));
    return name.data();
}

const char* const BUILDING = ".tmp-";
const char* const MOVED_ASIDE = ".old-";

// The process of such a name, or 0 when the name is not one of ours.
long makerOf(const std::string& name, const std::string& stem)
{
    for (const char* kind : {BUILDING, MOVED_ASIDE}) {
        std::string prefix = stem + kind;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = name.substr(prefix.size());
        size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || dash > 9 || rest.size() != dash + 7) return 0;
        if (rest.find_first_not_of("0123456789") != dash) return 0;
        return std::stol(rest.substr(0, dash));
    }
    return 0;
}

// What an interrupted run left beside the target (possibly gigabytes): the
// directories of our names whose process is gone.
void removeLeftovers(const std::string& target)
{
    fs::path path(target);
    fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::string stem = path.filename().string();
    std::vector<fs::path> left;
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        long pid = makerOf(it->path().filename().string(), stem);
        if (pid > 0 && it->is_directory(ec) && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            left.push_back(it->path());
    }
    for (const fs::path& p : left) fs::remove_all(p, ec);
}

// Only a directory whose manifest starts with our magic line, of any version,
// is ours to replace; a user's directory that merely holds a file of that
// name is not.
std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    return first;
}

void checkReplaceable(const std::string& target)
{
    std::error_code ec;
    fs::file_status status = fs::symlink_status(target, ec);
    if (!fs::exists(status)) return;
    if (!fs::is_directory(status)) throw PrepError(target + " exists and is not a directory");
    if (fs::is_empty(target, ec)) return;
    std::string first = firstLine(layout::file(target, layout::MANIFEST));
    if (layout::isOurs(first)) {
        std::vector<std::string> extra = unwrittenEntries(target);
        if (extra.empty()) return;
        std::string shown;
        for (size_t i = 0; i < extra.size() && i < 3; i++) shown += (i ? ", " : "") + extra[i];
        if (extra.size() > 3) shown += " and " + std::to_string(extra.size() - 3) + " more";
        throw PrepError(target + " holds " + shown + ", which brenvik-prep did not write; not replacing it (move " +
                        (extra.size() > 1 ? "them" : "it") + " out first)");
    }
    // Directories of the first layout carried no mark: they may be a user's.
    std::string earlier = first.rfind("version\t", 0) == 0 ? " (if an earlier brenvik-prep made it, remove it first)" : "";
    throw PrepError(target + " exists and is not a run directory (its " + layout::MANIFEST + " does not start with '" +
                    layout::MAGIC + "'); not replacing it" + earlier);
}

}  // namespace

RunDir::RunDir(const std::string& target) : target_(trimmed(target))
{
    std::lock_guard<std::recursive_mutex> hold(stopLock());  // a stop waits until abandon() knows temp_
    if (target_.empty()) throw PrepError("--outdir must not be empty");
    checkReplaceable(target_);
    fs::path parent = fs::path(target_).parent_path();
    std::error_code ec;
    if (!parent.empty() && !fs::create_directories(parent, ec) && ec)
        throw PrepError("cannot create " + parent.string() + ": " + ec.message());
    removeLeftovers(target_);
    temp_ = makeTemp(target_, BUILDING);
    on_stop_ = std::make_unique<StopCleanup>([this] { stop(); });
}

RunDir::~RunDir()
{
    std::lock_guard<std::recursive_mutex> hold(stopLock());
    on_stop_.reset();
    abandon();
}

// The readers and writers of other threads may still be at work in it.
void RunDir::abandon() const
{
    if (committed_) return;
    std::string aside = target_ + MOVED_ASIDE + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> name(aside.begin(), aside.end());
    name.push_back('\0');
    removeWhileWritten(temp_, mkdtemp(name.data()) != nullptr ? name.data() : temp_ + ".stopped");
}

// A stop just after the commit still takes away what this run made.
void RunDir::stop()
{
    if (committed_) {
        temp_ = target_;
        committed_ = false;
    }
    abandon();
}

size_t RunDir::longestNameBeside(const std::string& name)
{
    constexpr size_t PID_DIGITS = 7;  // the kernel's largest pid_max, 4194304
    return name.size() + std::max(std::strlen(BUILDING), std::strlen(MOVED_ASIDE)) + PID_DIGITS + std::strlen("-XXXXXX");
}

void RunDir::commit()
{
    std::lock_guard<std::recursive_mutex> hold(stopLock());  // a stop never lands halfway
    checkReplaceable(target_);
    std::string old;
    if (fs::exists(fs::symlink_status(target_))) {
        old = makeTemp(target_, MOVED_ASIDE);  // an empty directory that rename may replace
        if (std::rename(target_.c_str(), old.c_str()) != 0)
            throw PrepError("cannot move the earlier " + target_ + " aside: " + std::strerror(errno));
    }
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        int e = errno;
        if (!old.empty()) std::rename(old.c_str(), target_.c_str());
        throw PrepError("cannot rename " + temp_ + " to " + target_ + ": " + std::strerror(e));
    }
    committed_ = true;
    std::error_code ec;
    if (!old.empty()) fs::remove_all(old, ec);
}
