// The run directory is built under a temporary name beside its target and
// renamed into place only once complete, so a failed or interrupted run never
// leaves a directory that looks finished.
#ifndef BRENVIK_PREP_RUNDIR_H
#define BRENVIK_PREP_RUNDIR_H

#include <memory>
#include <string>

class StopCleanup;

class RunDir {
public:
    // Creates TARGET.tmp-PID-XXXXXX, and the target's parents when missing,
    // and removes such directories beside the target whose process is gone.
    // Throws when the target exists and is neither empty nor an earlier run
    // directory (its manifest starts with the magic line) holding only what
    // brenvik-prep wrote, so a mistyped --outdir never replaces a user's own
    // directory, nor results put inside a run directory.  Until destroyed, a
    // stop signal removes the temporary directory (or the committed one).
    explicit RunDir(const std::string& target);
    ~RunDir();  // removes the temporary directory unless committed
    RunDir(const RunDir&) = delete;
    RunDir& operator=(const RunDir&) = delete;

    const std::string& path() const { return temp_; }
    // Puts the finished directory in place of the target, replacing an earlier one.
    void commit();
    // The longest name a directory beside a target named `name` may get.
    static size_t longestNameBeside(const std::string& name);

private:
    void abandon() const;
    void stop();

    std::string target_, temp_;
    bool committed_ = false;
    std::unique_ptr<StopCleanup> on_stop_;
};

#endif
