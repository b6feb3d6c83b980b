/*
 * Picks the writer for a format and vets and tidies runs before the format's own code sees them.
 * The contig table is checked at construction, then add takes contigs in ascending order until
 * close. A contig's runs are all checked before write is called, so one bad run keeps back the
 * whole contig.
 */
#include "track_base.h"

#include <cmath>
#include <set>

std::unique_ptr<TrackWriter> TrackWriter::open(const std::string& path, TrackFormat format,
                                               const std::vector<TrackContig>& contigs)
{
    if (format == TrackFormat::BigWig) return openBigWig(path, contigs);
    return openBedGraphGz(path, contigs);
}

TrackBase::TrackBase(const std::string& path, const std::vector<TrackContig>& contigs)
    : path_(path), contigs_(contigs)
{
    std::set<std::string> seen;
    for (const TrackContig& c : contigs_) {
        if (c.name.empty() || c.length <= 0 || c.length > UINT32_MAX)  // both formats hold 32-bit positions
            fail("contig '" + c.name + "' has no name or a length outside 1.." + std::to_string(UINT32_MAX));
        if (!seen.insert(c.name).second) fail("contig " + c.name + " appears twice in the contig table");
    }
}

void TrackBase::fail(const std::string& what) const
{
    throw TrackError("track " + path_ + ": " + what);
}

void TrackBase::add(size_t index, const std::vector<TrackRun>& runs)
{
    if (closed_) fail("runs added after it was closed");
    if (index >= contigs_.size()) fail("no contig number " + std::to_string(index + 1));
    const TrackContig& contig = contigs_[index];
    if (index < next_) fail("contig " + contig.name + " added out of the genome's order");
    // Moves on before the runs are checked, so a contig whose runs are refused cannot be added
    // again.
    next_ = index + 1;
    tidy_.clear();
    uint32_t covered = 0;  // end of the previous run
    for (const TrackRun& run : runs) {
        auto where = [&] { return "run " + std::to_string(run.start) + "-" + std::to_string(run.end) + " of " + contig.name; };
        if (run.start >= run.end) fail(where() + " is empty");
        if (run.start < covered) fail(where() + " starts before the run before it ends (" + std::to_string(covered) + ")");
        if (run.end > contig.length) fail(where() + " passes the contig's end (" + std::to_string(contig.length) + ")");
        if (!std::isfinite(run.value)) fail(where() + " has no finite value");
        // Set before zeros are skipped, so a run overlapping a zero run is still refused.
        covered = run.end;
        if (run.value == 0) continue;
        // Runs 0-5 and 5-8 of value 2 become 0-8; after a zero run 8-9, 9-12 of value 2 stays
        // separate.
        if (!tidy_.empty() && tidy_.back().end == run.start && tidy_.back().value == run.value)
            tidy_.back().end = run.end;
        else
            tidy_.push_back(run);
    }
    if (!tidy_.empty()) write(index, tidy_);
}

void TrackBase::close()
{
    if (closed_) return;
    // Set first, so if finish throws, a second close does not run it again.
    closed_ = true;
    finish();
}
