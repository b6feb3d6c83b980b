#include "outdir.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "failure.h"
#include "interrupt.h"
#include "test_hold.h"

namespace fs = std::filesystem;

const char* const MARKER_NAME = ".brenvik";
const char* const LOCK_NAME = ".brenvik-lock";
const char* const TEMP_PREFIX = ".brenvik-tmp-";
const char* const MARKER_FIRST_LINE = "brenvik_output_directory\t1";
const char* const MARKER_COMMIT_KEY = "commit";
const char* const COMMIT_WRITING = "writing";
const char* const COMMIT_DONE = "done";

namespace {

bool exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// "a, b and 3 more": what a message shows of a long list.
std::string shownList(const std::vector<std::string>& names)
{
    constexpr size_t SHOWN = 3;
    std::string text;
    for (size_t i = 0; i < names.size() && i < SHOWN; i++) text += (i > 0 ? ", " : "") + names[i];
    if (names.size() > SHOWN) text += " and " + std::to_string(names.size() - SHOWN) + " more";
    return text;
}

// Never over a file that appeared after the check: where the file system
// cannot refuse that itself, the check comes just before the rename.
int renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (exists(to)) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from.c_str(), to.c_str());
}

// Two names swapped in one step, so the earlier version is never missing
// from its place; where the file system cannot, the earlier one is moved
// aside first and the place is empty for a moment.
int exchange(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    const std::string aside = from + "~";
    if (std::rename(to.c_str(), aside.c_str()) != 0) return -1;
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        int e = errno;
        std::rename(aside.c_str(), to.c_str());
        errno = e;
        return -1;
    }
    return std::rename(aside.c_str(), from.c_str());
}

long ownerIn(const std::string& pid_file)
{
    long owner = 0;
    std::ifstream(pid_file) >> owner;
    return owner;
}

OutputDir::FileId identity(const std::string& path)
{
    struct stat s;
    if (::lstat(path.c_str(), &s) != 0) return {0, 0};
    return {static_cast<unsigned long>(s.st_dev), static_cast<unsigned long>(s.st_ino)};
}

bool alive(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

}  // namespace

OutputDir::OutputDir(const std::string& dir, const std::vector<std::string>& names, Unwritten unwritten,
                     const std::string& option, Also also)
    : dir_(dir), option_(option), staging_(dir + "/" + TEMP_PREFIX + "staged")
{
    // A stop waits until all made so far is known to release().
    std::lock_guard<std::recursive_mutex> hold(stopLock());
    for (const std::string& name : names)
        if (name.find('\n') != std::string::npos || name.find('/') != std::string::npos)
            throw CallError("cannot claim " + option_ + " " + dir_ + " for a file name holding a newline or '/'");
    std::error_code ec;
    fs::file_status status = fs::status(dir_, ec);
    if (fs::exists(status) && !fs::is_directory(status)) throw CallError(option_ + " " + dir_ + " is not a directory");
    if (ec.value() == ENOENT && fs::is_symlink(fs::symlink_status(dir_, ec)))
        throw CallError(option_ + " " + dir_ + " is a symbolic link to " + fs::read_symlink(dir_, ec).string() +
                        ", which does not exist");
    if (!fs::exists(status)) {
        // The directories this run makes, innermost first: a run that fails takes them away.
        for (fs::path up = fs::path(dir_).lexically_normal(); !up.empty() && !fs::exists(fs::symlink_status(up, ec));
             up = up.parent_path())
            if (up.has_filename()) made_dirs_.push_back(up.string());
        fs::create_directories(dir_, ec);
        if (ec) {
            removeMadeDirs();
            throw CallError("cannot create " + option_ + " " + dir_ + ": " + ec.message());
        }
    }
    if (::access(dir_.c_str(), W_OK) != 0)
        throw CallError("cannot write into " + option_ + " " + dir_ + ": " + std::strerror(errno));
    try {
        lock();
    } catch (...) {
        removeMadeDirs();  // a path too long for the lock's name, say
        throw;
    }
    on_stop_ = std::make_unique<StopCleanup>([this] { release(); });
    try {
        claim(names, unwritten, also);
    } catch (...) {
        release();  // a refused run must not leave the directory locked
        throw;
    }
}

void OutputDir::claim(std::vector<std::string> names, const Unwritten& unwritten, const Also& also)
{
    std::vector<std::string> ours = readMarker();
    std::error_code ec;
    if (ours.empty() && fs::exists(fs::symlink_status(final(MARKER_NAME), ec)))  // a file of the user's, not ours
        throw CallError(final(MARKER_NAME) + " exists and was not written by brenvik; move it or choose another " +
                        option_);
    if (also)
        for (const std::string& name : ours)
            if (name != MARKER_NAME && also(name) && std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    for (const std::string& name : names) {
        const std::string path = final(name);
        std::error_code ec;
        fs::file_status status = fs::symlink_status(path, ec);
        if (!fs::exists(status)) continue;
        if (std::find(ours.begin(), ours.end(), name) == ours.end())
            throw CallError(path + " exists and was not written by brenvik; move it or choose another " + option_);
        std::vector<std::string> extra = unwritten && fs::is_directory(status) ? unwritten(path) : std::vector<std::string>{};
        if (!extra.empty())
            throw CallError(path + " holds " + shownList(extra) + ", which brenvik did not write there; move " +
                            (extra.size() > 1 ? "them" : "it") + " out, or choose another " + option_ + " or name");
        earlier_[name] = identity(path);
    }
    claimed_ = names;
    unwritten_ = unwritten;
    removeLeftovers();
    if (::mkdir(staging_.c_str(), 0755) != 0)
        throw CallError("cannot create " + staging_ + ": " + std::strerror(errno));
    if (ours.empty()) {
        stageMarker(temp(MARKER_NAME), {}, 1, COMMIT_DONE);
        placeMarker(temp(MARKER_NAME));
        created_marker_ = true;
    }
}

// What interrupted runs staged: the lock is ours, so no live run's.
void OutputDir::removeLeftovers() const
{
    std::vector<fs::path> left;  // listed first: removing while listing may skip entries
    std::error_code ec;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(TEMP_PREFIX, 0) == 0) left.push_back(it->path());
    for (const fs::path& path : left) fs::remove_all(path, ec);
}

namespace {

// A forked worker inherits the lock's open file, and a worker still exiting
// (its memory being freed, its files not yet closed) would hold the lock
// after the run is gone: children close their copy, the run's stays held.
int held_lock_fd = -1;

void closeLockInChild()
{
    if (held_lock_fd >= 0) ::close(held_lock_fd);
    held_lock_fd = -1;
}

}  // namespace

// The kernel holds the lock, on an open file of a fixed name; the file is
// removed while still locked when the run ends, so a racer that opened it
// just before finds, once it holds the lock, that the name now leads to
// another file (or none) and tries again.  Earlier versions locked with a
// directory holding the owner's id: one whose owner is gone is removed.
void OutputDir::lock()
{
    const std::string path = final(LOCK_NAME);
    for (int attempt = 0; attempt < 100; attempt++) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && errno == EISDIR) {
            long owner = ownerIn(path + "/pid");
            if (alive(owner))
                throw CallError(option_ + " " + dir_ + " is in use by another brenvik run: its lock " + path +
                                " is held by process " + std::to_string(owner) +
                                "; wait for that run to end or choose another " + option_);
            ::unlink((path + "/pid").c_str());
            ::rmdir(path.c_str());
            continue;
        }
        if (fd < 0) throw CallError("cannot create " + path + ": " + std::strerror(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int e = errno;
            ::close(fd);
            if (e != EWOULDBLOCK) throw CallError("cannot lock " + path + ": " + std::strerror(e));
            long owner = ownerIn(path);
            for (int wait = 0; wait < 20 && owner <= 0; wait++, usleep(1000)) owner = ownerIn(path);  // just taken
            throw CallError(option_ + " " + dir_ + " is in use by another brenvik run: its lock " + path +
                            (owner > 0 ? " is held by process " + std::to_string(owner) : std::string(" is held")) +
                            "; wait for that run to end or choose another " + option_);
        }
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            lock_fd_ = fd;
            static const bool closed_in_children = ::pthread_atfork(nullptr, nullptr, closeLockInChild) == 0;
            if (closed_in_children) held_lock_fd = fd;
            std::string id = std::to_string(::getpid()) + "\n";
            if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size()))
                std::fprintf(stderr, "brenvik call: warning: cannot note the process id in %s\n", path.c_str());
            return;
        }
        ::close(fd);
    }
    throw CallError("cannot lock " + option_ + " " + dir_);
}

void OutputDir::unlock()
{
    if (lock_fd_ < 0) return;
    ::unlink(final(LOCK_NAME).c_str());
    ::flock(lock_fd_, LOCK_UN);  // forked workers share the open file: closing ours alone would not free it
    ::close(lock_fd_);
    if (held_lock_fd == lock_fd_) held_lock_fd = -1;
    lock_fd_ = -1;
}

// A run that did not commit takes away the marker and the directory it made
// too, unless something else has come to lie there meanwhile.
void OutputDir::release()
{
    std::lock_guard<std::recursive_mutex> hold(stopLock());
    abandon();  // after a commit only the run directories not kept are left
    if (!committed_ && created_marker_) ::unlink(final(MARKER_NAME).c_str());
    unlock();
    if (!committed_) removeMadeDirs();
    created_marker_ = false;
}

// Each only when empty: something else may have come to lie there meanwhile.
void OutputDir::removeMadeDirs()
{
    for (const std::string& dir : made_dirs_)
        if (::rmdir(dir.c_str()) != 0) break;
    made_dirs_.clear();
}

// Unwinding and the stop watcher never clean up side by side: the one that
// comes second waits (or never runs: the watcher ends the process).
OutputDir::~OutputDir()
{
    std::lock_guard<std::recursive_mutex> hold(stopLock());
    on_stop_.reset();
    release();
}

std::string OutputDir::temp(const std::string& name) const { return staging_ + "/" + name; }

std::string OutputDir::final(const std::string& name) const { return dir_ + "/" + name; }

std::vector<std::string> OutputDir::readMarker() const
{
    std::ifstream in(final(MARKER_NAME));
    std::string line;
    std::vector<std::string> names;
    if (!std::getline(in, line) || line != MARKER_FIRST_LINE) return names;
    names.push_back(MARKER_NAME);
    while (std::getline(in, line))
        if (!line.empty() && line.find('\t') == std::string::npos) names.push_back(line);  // names hold no tab
    return names;
}

// The number of the marker's last write, from its commit line (0: none).
unsigned long OutputDir::readGeneration() const
{
    std::ifstream in(final(MARKER_NAME));
    const std::string key = std::string(MARKER_COMMIT_KEY) + "\t";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::strtoul(line.c_str() + key.size(), nullptr, 10);
    return 0;
}

// The marker as `staged` (in the staging directory), put in place by
// placeMarker: a rename, which needs no room on a full disk.
void OutputDir::stageMarker(const std::string& staged, const std::vector<std::string>& names, unsigned long generation,
                            const char* state) const
{
    {
        std::ofstream out(staged, std::ios::trunc);
        out << MARKER_FIRST_LINE << '\n' << MARKER_COMMIT_KEY << '\t' << generation << '\t' << state << '\n';
        for (const std::string& n : names)
            if (n != MARKER_NAME) out << n << '\n';
        if (!out.flush()) throw CallError("cannot write " + staged + ": " + std::strerror(errno));
    }
}

void OutputDir::placeMarker(const std::string& staged) const
{
    if (std::rename(staged.c_str(), final(MARKER_NAME).c_str()) != 0)
        throw CallError("cannot write " + final(MARKER_NAME) + ": " + std::strerror(errno));
}

// Every claimed name must be as the claim found it: absent, or the earlier
// output it let this run replace; anything else came during the run, from
// someone else.  The new files take the earlier ones' places one by one,
// each swapped in whole; a failure halfway swaps back what it had swapped,
// so the directory holds the earlier set or the new one, never a mix.
void OutputDir::commit(const std::vector<std::string>& names)
{
    std::lock_guard<std::recursive_mutex> hold(stopLock());
    for (const std::string& n : claimed_) {
        auto earlier = earlier_.find(n);
        if (identity(final(n)) == (earlier == earlier_.end() ? FileId{0, 0} : earlier->second)) continue;
        throw CallError(final(n) + (earlier == earlier_.end() ? " appeared" : " changed") +
                        " during the run, not written by brenvik; not replacing it");
    }
    for (const auto& earlier : earlier_) {
        std::error_code ec;
        const bool folder = fs::is_directory(fs::symlink_status(final(earlier.first), ec));
        std::vector<std::string> extra = unwritten_ && folder ? unwritten_(final(earlier.first)) : std::vector<std::string>{};
        if (!extra.empty())
            throw CallError(final(earlier.first) + " came to hold " + shownList(extra) +
                            " during the run, which brenvik did not write there; not replacing it");
    }
    std::vector<std::string> ours = readMarker();
    for (const std::string& n : names)
        if (std::find(ours.begin(), ours.end(), n) == ours.end()) ours.push_back(n);
    // The marker says a commit is under way, under a new number, while the
    // files are swapped one by one, and under another once they all are: a
    // reader that finds the same number saying "done" before and after it
    // read several files read one run's set.  Both are staged first, so the
    // last step is a rename that a full disk cannot refuse.
    const unsigned long generation = readGeneration();
    const std::string done_marker = temp(MARKER_NAME) + "-done";
    stageMarker(temp(MARKER_NAME), ours, generation + 1, COMMIT_WRITING);
    stageMarker(done_marker, ours, generation + 2, COMMIT_DONE);
    placeMarker(temp(MARKER_NAME));
    for (size_t i = 0; i < names.size(); i++) {
        if (i == 1) holdIfAsked("commit: between swaps");
        const bool replaces = earlier_.count(names[i]) > 0;
        if ((replaces ? exchange(temp(names[i]), final(names[i])) : renameNoReplace(temp(names[i]), final(names[i]))) == 0)
            continue;
        int e = errno;
        std::error_code ec;
        for (size_t j = i; j-- > 0;) {
            if (earlier_.count(names[j]) > 0) exchange(temp(names[j]), final(names[j]));
            else fs::remove_all(final(names[j]), ec);
        }
        std::rename(done_marker.c_str(), final(MARKER_NAME).c_str());  // the earlier set again, under a number of its own
        throw CallError("cannot rename " + temp(names[i]) + " to " + final(names[i]) + ": " + std::strerror(e));
    }
    committed_ = true;
    // Earlier outputs this run has none of (tracks, a run directory not kept).
    std::error_code ec;
    for (const auto& earlier : earlier_)
        if (std::find(names.begin(), names.end(), earlier.first) == names.end()) fs::remove_all(final(earlier.first), ec);
    placeMarker(done_marker);
    workIsDone();
}

void OutputDir::abandon() const
{
    std::lock_guard<std::recursive_mutex> hold(stopLock());
    removeWhileWritten(staging_, staging_ + "-stopped");
}
