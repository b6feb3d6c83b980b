/*
 * Takes an output directory for one run: the constructor checks it, locks it and clears this run's
 * earlier outputs, files are then written at temp(name), and commit() renames them to final(name).
 * The marker file lists what earlier commits placed, and that list decides which existing files
 * may be removed. The destructor deletes temporary files unless commit() finished, then frees the
 * lock.
 */
#include "outdir.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "failure.h"
#include "interrupt.h"

namespace fs = std::filesystem;

const char* const MARKER_NAME = ".brenvik";
const char* const LOCK_NAME = ".brenvik-lock";
const char* const TEMP_PREFIX = ".brenvik-tmp-";

namespace {

// readMarker() compares the whole line, so a marker starting with anything else counts as no
// marker.
const char* const MARKER_FIRST_LINE = "brenvik_output_directory\t1";

bool isEmptyDir(const std::string& dir)
{
    // A directory that cannot be read counts as not empty, so it then needs a marker.
    std::error_code ec;
    return fs::is_empty(dir, ec) && !ec;
}

}  // namespace

OutputDir::OutputDir(const std::string& dir, const std::vector<std::string>& names) : dir_(dir)
{
    std::error_code ec;
    fs::file_status status = fs::status(dir_, ec);
    if (fs::exists(status) && !fs::is_directory(status)) throw CallError("--outdir " + dir_ + " is not a directory");
    // create_directories also returns false without an error when the directory already exists, so
    // only ec decides.
    if (!fs::exists(status) && !fs::create_directories(dir_, ec) && ec)
        throw CallError("cannot create --outdir " + dir_ + ": " + ec.message());
    // Checked before lock(), whose own entry would make an empty directory look used.
    if (!isEmptyDir(dir_) && readMarker().empty())
        throw CallError("--outdir " + dir_ + " holds files and is not a brenvik output directory (no " + MARKER_NAME +
                        " marker); choose a new or empty directory");
    lock();
    try {
        claim(names);
    } catch (...) {
        // The destructor does not run when the constructor throws.
        unlock();  // a refused run must not leave the directory locked
        throw;
    }
}

void OutputDir::claim(const std::vector<std::string>& names)
{
    std::vector<std::string> ours = readMarker();
    if (ours.empty()) writeMarker({});
    // Every name is checked before anything is removed, so a refusal deletes no output.
    for (const std::string& name : names) {
        // symlink_status does not follow links, so a dangling link still counts as an existing
        // file.
        if (!fs::exists(fs::symlink_status(final(name)))) continue;
        if (std::find(ours.begin(), ours.end(), name) == ours.end())
            throw CallError(final(name) + " exists and was not written by brenvik; move it or choose another --outdir");
    }
    abandon();  // an interrupted run's temporary files
    std::error_code ec;
    for (const std::string& name : names) fs::remove_all(final(name), ec);
}

void OutputDir::unlock()
{
    std::error_code ec;
    fs::remove_all(final(LOCK_NAME), ec);
    locked_ = false;
}

OutputDir::~OutputDir()
{
    if (!locked_) return;
    if (!committed_) abandon();
    unlock();
}

// The lock is a directory made atomically, holding its owner's process id,
// as the R package makes it, so the two exclude each other.  One whose owner
// is gone (a killed run) is taken over; one just made may not hold its id
// yet and counts as held for a few seconds.
void OutputDir::lock()
{
    const std::string lock_dir = final(LOCK_NAME), pid_file = lock_dir + "/pid";
    // Removing a stale lock only frees the name; the next mkdir must still win it against other
    // runs.
    for (int attempt = 0; attempt < 3; attempt++) {
        if (::mkdir(lock_dir.c_str(), 0755) == 0) {
            locked_ = true;
            std::ofstream(pid_file) << ::getpid() << '\n';
            return;
        }
        if (errno != EEXIST) throw CallError("cannot create " + lock_dir + ": " + std::strerror(errno));
        // Stays 0 when the id file is missing or empty.
        long owner = 0;
        std::ifstream(pid_file) >> owner;
        std::error_code ec;
        // With no id, a lock made 2 seconds ago is held, while one made 10 seconds ago is removed
        // below.
        bool young = owner <= 0 && fs::last_write_time(lock_dir, ec) > fs::file_time_type::clock::now() - std::chrono::seconds(5);
        // Signal 0 only probes; EPERM means the process exists but belongs to another user.
        bool alive = owner > 0 && (::kill(static_cast<pid_t>(owner), 0) == 0 || errno == EPERM);
        if (young || alive)
            throw CallError("--outdir " + dir_ + " is in use by another brenvik run" +
                            (alive ? " (process " + std::to_string(owner) + ")" : std::string()));
        fs::remove_all(lock_dir, ec);
    }
    throw CallError("cannot lock --outdir " + dir_);
}

std::string OutputDir::temp(const std::string& name) const { return dir_ + "/" + TEMP_PREFIX + name; }

std::string OutputDir::final(const std::string& name) const { return dir_ + "/" + name; }

// An empty result means no valid marker; a valid one yields at least MARKER_NAME, even if it lists
// no outputs.
std::vector<std::string> OutputDir::readMarker() const
{
    std::ifstream in(final(MARKER_NAME));
    std::string line;
    std::vector<std::string> names;
    if (!std::getline(in, line) || line != MARKER_FIRST_LINE) return names;
    names.push_back(MARKER_NAME);
    while (std::getline(in, line))
        if (!line.empty()) names.push_back(line);
    return names;
}

void OutputDir::writeMarker(const std::vector<std::string>& names) const
{
    // Written aside and renamed, so a reader finds the old marker or the new one, never half of
    // one.
    std::string temp_marker = temp(MARKER_NAME);
    {
        std::ofstream out(temp_marker, std::ios::trunc);
        out << MARKER_FIRST_LINE << '\n';
        for (const std::string& n : names)
            if (n != MARKER_NAME) out << n << '\n';
        if (!out.flush()) throw CallError("cannot write " + temp_marker);
    }
    if (std::rename(temp_marker.c_str(), final(MARKER_NAME).c_str()) != 0)
        throw CallError("cannot write " + final(MARKER_NAME) + ": " + std::strerror(errno));
}

void OutputDir::commit(const std::vector<std::string>& names)
{
    std::lock_guard<std::mutex> hold(stopLock());
    std::vector<std::string> ours = readMarker();
    for (const std::string& n : names)
        if (std::find(ours.begin(), ours.end(), n) == ours.end()) ours.push_back(n);
    // The marker goes first: if a rename below fails, files already placed are listed and a later
    // run may replace them. Listing a, committing a and b gives a, b.
    writeMarker(ours);
    for (const std::string& n : names) {
        std::error_code ec;
        // rename cannot put a file over a directory, nor a directory over a non-empty one.
        fs::remove_all(final(n), ec);
        if (std::rename(temp(n).c_str(), final(n).c_str()) != 0)
            throw CallError("cannot rename " + temp(n) + " to " + final(n) + ": " + std::strerror(errno));
    }
    committed_ = true;
}

void OutputDir::abandon() const
{
    std::vector<fs::path> temporary;  // listed first: removing while listing may skip entries
    std::error_code ec;
    // Only names starting with the prefix match, so the marker and the lock stay.
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(TEMP_PREFIX, 0) == 0) temporary.push_back(it->path());
    for (const fs::path& path : temporary) fs::remove_all(path, ec);
}
