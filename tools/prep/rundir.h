// The run directory is built under a temporary name beside its target and
// renamed into place only once complete, so a failed or interrupted run never
// leaves a directory that looks finished.
#ifndef BRENVIK_PREP_RUNDIR_H
#define BRENVIK_PREP_RUNDIR_H

#include <string>

class RunDir {
public:
    // Creates TARGET.tmp-XXXXXX, and the target's parents when missing.
    // Throws when the target exists and is neither empty nor an earlier run
    // directory (its manifest starts with the magic line), so a mistyped
    // --outdir never replaces a user's own directory.
    explicit RunDir(const std::string& target);
    ~RunDir();  // removes the temporary directory unless committed
    RunDir(const RunDir&) = delete;
    RunDir& operator=(const RunDir&) = delete;

    const std::string& path() const { return temp_; }
    // Puts the finished directory in place of the target, replacing an earlier one.
    void commit();

private:
    std::string target_, temp_;
    bool committed_ = false;
};

#endif
