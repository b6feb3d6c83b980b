// Ownership of the output directory for one run.  Any directory will do: a
// run never touches a file it did not write.  DIR/.brenvik lists every file
// runs put there; an output name taken by a file it does not list is the
// user's and refused.  One run at a time holds DIR/.brenvik-lock, a kernel
// lock on that file (it holds the owner's process id for the messages), which
// ends with its process however that process ends, so a stale lock is free
// and taking it is as exclusive as taking a new one.  Files are written in
// DIR/.brenvik-tmp-staged/ and renamed into place only when the whole run
// succeeded; until then an earlier run's outputs of the same names stay
// as they were, so a failed run leaves the earlier complete set.
#ifndef BRENVIK_CALL_OUTDIR_H
#define BRENVIK_CALL_OUTDIR_H

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class StopCleanup;

class OutputDir {
public:
    using FileId = std::pair<unsigned long, unsigned long>;  // device and inode; {0, 0}: none
    // What a directory output at a path holds that no run wrote there.
    using Unwritten = std::function<std::vector<std::string>(const std::string&)>;
    // Claims DIR for the outputs `names`: refuses a name the user holds (or a
    // directory output holding `unwritten` entries) and removes what an
    // interrupted run staged; earlier outputs of these names stay until the
    // commit replaces them.  Until destroyed, a stop signal releases the
    // directory.  Throws CallError, whose message names the
    // directory by `option`, the setting that chose it.  `also` picks the
    // further names of earlier runs (those the marker lists) that this run
    // replaces although it may not write them, as a run with fewer outputs
    // than the last one of its name.
    using Also = std::function<bool(const std::string&)>;
    OutputDir(const std::string& dir, const std::vector<std::string>& names, Unwritten unwritten = {},
              const std::string& option = "--outdir", Also also = {});
    ~OutputDir();  // removes what a run that did not commit staged
    OutputDir(const OutputDir&) = delete;
    OutputDir& operator=(const OutputDir&) = delete;

    std::string temp(const std::string& name) const;   // where `name` is written
    std::string final(const std::string& name) const;  // where it ends
    // Records `names` in the marker, then puts each in place of its earlier
    // version (and removes the claimed earlier outputs it has none of); none
    // replaces a file that appeared or changed meanwhile.
    void commit(const std::vector<std::string>& names);
    // Removes what this run staged.
    void abandon() const;
    // Abandons and gives up the lock, so the directory is as the run found
    // it (a stop, the engine's exit).
    void release();

private:
    std::vector<std::string> readMarker() const;
    unsigned long readGeneration() const;
    void stageMarker(const std::string& staged, const std::vector<std::string>& names, unsigned long generation,
                     const char* state) const;
    void placeMarker(const std::string& staged) const;
    void lock();
    void claim(std::vector<std::string> names, const Unwritten& unwritten, const Also& also);
    void removeLeftovers() const;
    void unlock();
    void removeMadeDirs();

    std::string dir_, option_, staging_;
    std::vector<std::string> made_dirs_;
    std::vector<std::string> claimed_;        // every name the run may replace
    std::map<std::string, FileId> earlier_;  // those that held an earlier run's output, as found
    Unwritten unwritten_;
    int lock_fd_ = -1;
    bool created_marker_ = false, committed_ = false;
    std::unique_ptr<StopCleanup> on_stop_;
};

extern const char* const MARKER_NAME;
extern const char* const LOCK_NAME;
extern const char* const TEMP_PREFIX;
extern const char* const MARKER_FIRST_LINE;
// The marker's "commit<TAB>N<TAB>STATE" line: N grows with every commit,
// STATE is COMMIT_WRITING while the files are being swapped, COMMIT_DONE after.
extern const char* const MARKER_COMMIT_KEY;
extern const char* const COMMIT_WRITING;
extern const char* const COMMIT_DONE;

#endif
