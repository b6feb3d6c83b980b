// The run directory through the preparation's own reader and layout: the
// manifest and contig table from readRunDirectory, the files by the stem
// rule, the windows' mappable bases from the every-contig mappability file.
#include "run_contigs.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "failure.h"
#include "layout.h"
#include "prepared.h"

namespace {

// Each contig's `mappable` must already have its full size, since that size is the range check.
// Windows that the file does not list keep the 0 they were given.
void readMappability(const std::string& path, RunContigs& run)
{
    std::map<std::string, RunContig*> by_stem;
    // The map points into run.contigs, so that vector must not grow while the file is read.
    for (RunContig& c : run.contigs) by_stem[c.stem] = &c;
    std::ifstream in(path);
    if (!in) throw CallError("cannot read " + path);
    std::string stem;
    long long window, bases;
    int64_t line = 0;
    while (in >> stem >> window >> bases) {
        line++;
        auto it = by_stem.find(stem);
        if (it == by_stem.end()) throw CallError(path + " line " + std::to_string(line) + ": no contig " + stem);
        std::vector<int64_t>& m = it->second->mappable;
        // The window is checked as a signed number before it is used as an index; a negative one
        // would otherwise wrap to a huge value.
        if (window < 0 || window >= static_cast<long long>(m.size()) || bases < 0)
            throw CallError(path + " line " + std::to_string(line) + ": window " + std::to_string(window) + " of " +
                            stem + " is out of range");
        m[window] = bases;
    }
    // The loop also stops at a field that does not parse. Ending short of the end of the file
    // tells that case apart, and the entry at fault is the one after the last counted.
    if (!in.eof()) throw CallError(path + " line " + std::to_string(line + 1) + ": not 'stem window bases'");
}

// The regions of `path` into each contig's `member`; false when there is no
// such file (none was given).
bool readRegions(const std::string& path, RunContigs& run, std::vector<std::pair<int64_t, int64_t>> RunContig::*member)
{
    std::ifstream in(path);
    if (!in) return false;
    std::map<std::string, RunContig*> by_name;
    for (RunContig& c : run.contigs) by_name[c.name] = &c;
    std::string name;
    long long start, end;
    while (in >> name >> start >> end) {
        auto it = by_name.find(name);
        if (it == by_name.end()) throw CallError(path + ": no contig " + name);
        (it->second->*member).push_back({start, end});
    }
    if (!in.eof()) throw CallError(path + ": not 'contig start end' lines");
    // Sorted by start, then end, whatever the order in the file. A binary search such as the one
    // in crossesBlacklist depends on this.
    for (RunContig& c : run.contigs) std::sort((c.*member).begin(), (c.*member).end());
    return true;
}

// Reasons with a zero count leave neither a warning nor an entry. `key` becomes the prefix, as in
// "control_" plus the reason, by which readControlOf picks out the control's counts.
void addDrops(const std::map<std::string, int64_t>& dropped, const char* sample, const char* key, RunContigs& run)
{
    for (const auto& [reason, count] : dropped) {
        if (count == 0) continue;
        run.warnings.push_back(std::string(sample) + ": " + std::to_string(count) + " reads dropped (" + reason + ")");
        run.dropped[std::string(key) + "_" + reason] = count;
    }
}

}  // namespace

RunContigs readRunContigs(const std::string& dir)
{
    PreparedRun prepared;
    try {
        // Any standard exception from the reader is turned into a CallError, so callers have one
        // type to handle.
        prepared = readRunDirectory(dir);
    } catch (const std::exception& e) {
        throw CallError(e.what());
    }
    RunContigs run;
    run.dir = dir;
    run.genome = prepared.genome;
    run.fragment_length = prepared.fragment_length;
    run.fragment_length_source = prepared.fragment_length_source;
    run.window_size = prepared.window_size;
    // A figure that the manifest lacks becomes "-" rather than an error.
    auto quality = [&](const char* key) {
        auto it = prepared.manifest.find(key);
        return it == prepared.manifest.end() ? std::string("-") : it->second;
    };
    run.nsc = quality("nsc");
    run.rsc = quality("rsc");
    run.cross_correlation = quality("cross_correlation");
    run.fragment_sizes = quality("fragment_sizes");
    run.chip_reads = prepared.chip_reads_kept;
    run.control_reads = prepared.control_reads_kept;
    run.has_control = !prepared.control.empty();
    // This has to precede the contig loop, which divides by the window size.
    if (run.window_size <= 0 || run.fragment_length <= 0)
        throw CallError(layout::file(dir, layout::MANIFEST) + ": window size and fragment length must be positive");
    for (const PreparedContig& p : prepared.contigs) {
        RunContig c;
        c.name = p.name;
        c.stem = p.stem;
        c.length = p.length;
        c.mitochondrial = p.mitochondrial;
        c.chip_reads = p.chip_reads;
        c.control_reads = p.control_reads;
        c.chip_file = layout::chipFile(dir, p.stem);
        c.control_file = layout::controlFile(dir, p.stem);
        c.signal_file = layout::signalFile(dir, p.stem);
        // Rounds up so that a partial last window has a slot: 1050 bases in windows of 100 make
        // 11. All start at 0 until the mappability file fills them.
        c.mappable.assign((p.length + run.window_size - 1) / run.window_size, 0);
        run.contigs.push_back(std::move(c));
    }
    // Runs only once every contig is in place, because the readers keep pointers to the contigs
    // and check windows against their sizes.
    readMappability(layout::file(dir, layout::CONTIG_MAPPABILITY), run);
    readRegions(layout::file(dir, layout::BLACKLIST), run, &RunContig::blacklist);
    // `masked` records that the file could be opened, even if it lists no regions. For the
    // blacklist that distinction is not kept.
    run.masked = readRegions(layout::file(dir, layout::MAPPABLE), run, &RunContig::mappable_regions);
    addDrops(prepared.dropped_chip, "ChIP", "chip", run);
    addDrops(prepared.dropped_control, "control", "control", run);
    return run;
}

// Gives a copy in which the control stands as the ChIP and the ChIP as the control; the run passed
// in is left unchanged.
RunContigs swappedRun(const RunContigs& run)
{
    RunContigs swapped = run;
    // The messages and drop counts name the samples in their original roles, so they would be
    // wrong after the swap.
    swapped.warnings.clear();
    swapped.dropped.clear();
    std::swap(swapped.chip_reads, swapped.control_reads);
    for (RunContig& c : swapped.contigs) {
        std::swap(c.chip_file, c.control_file);
        std::swap(c.chip_reads, c.control_reads);
        // The signal path changes to the control's own file; otherwise the swapped run would still
        // name the ChIP's.
        c.signal_file = layout::controlSignalFile(run.dir, c.stem);
    }
    return swapped;
}
