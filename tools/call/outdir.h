// Ownership of the output directory for one run.  The directory must be new,
// empty, or marked as ours (DIR/.brenvik lists every file a run put there);
// one run at a time holds DIR/.brenvik-lock (a directory with its owner's
// process id, taken over once that process is gone, so a killed run never
// leaves it stuck).  Files are written under DIR/.brenvik-tmp-* names and
// renamed into place only when the whole run succeeded; a file named like an
// output that the marker does not list is the user's and is never touched.
#ifndef BRENVIK_CALL_OUTDIR_H
#define BRENVIK_CALL_OUTDIR_H

#include <string>
#include <vector>

class OutputDir {
public:
    // Claims DIR for the outputs `names`, removes what an interrupted run
    // left (temporary names only) and this run's earlier outputs, so a failure
    // leaves nothing that looks finished.  Throws CallError.
    OutputDir(const std::string& dir, const std::vector<std::string>& names);
    ~OutputDir();  // removes the temporary names of a run that did not commit
    OutputDir(const OutputDir&) = delete;
    OutputDir& operator=(const OutputDir&) = delete;

    std::string temp(const std::string& name) const;   // where `name` is written
    std::string final(const std::string& name) const;  // where it ends
    // Records `names` in the marker, then renames each into place.
    void commit(const std::vector<std::string>& names);
    // Removes every temporary name; safe from the stop watcher.
    void abandon() const;

private:
    std::vector<std::string> readMarker() const;
    void writeMarker(const std::vector<std::string>& names) const;

    std::string dir_;
    void lock();
    void claim(const std::vector<std::string>& names);
    void unlock();
    bool locked_ = false;
    bool committed_ = false;
};

extern const char* const MARKER_NAME;
extern const char* const LOCK_NAME;
extern const char* const TEMP_PREFIX;

#endif
