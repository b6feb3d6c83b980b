// The prepared run as the preparation handed it over: the manifest's values
// and contig table, the per-contig values in memory, the files by the stem
// rule.
#include "run_contigs.h"

#include <algorithm>
#include <map>

#include "failure.h"
#include "layout.h"

namespace {

// Reasons with a count of zero leave neither a warning nor an entry. `sample` words the warning
// and `key` prefixes the name under which the count is stored, so ChIP and control drops for one
// reason stay apart.
void addDrops(const std::map<std::string, int64_t>& dropped, const char* sample, const char* key, RunContigs& run)
{
    for (const auto& [reason, count] : dropped) {
        if (count == 0) continue;
        run.warnings.push_back(std::string(sample) + ": " + std::to_string(count) + " reads dropped (" + reason + ")");
        run.dropped[std::string(key) + "_" + reason] = count;
    }
}

}  // namespace

RunContigs runContigsOf(const PreparedRun& prepared)
{
    const std::string& dir = prepared.dir;
    RunContigs run;
    run.dir = dir;
    run.genome = prepared.genome;
    run.fragment_length = prepared.fragment_length;
    run.fragment_length_source = prepared.fragment_length_source;
    run.window_size = prepared.window_size;
    // A figure the manifest lacks becomes "-" instead of an error.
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
    // Decided by whether a control was given, not by its read count, so a control that kept no
    // reads still counts as one.
    run.has_control = !prepared.control.empty();
    run.masked = !prepared.mappable.empty();
    run.signal_of_pairs = prepared.chip_signal_of_pairs;
    run.control_signal_of_pairs = prepared.control_signal_of_pairs;
    run.chip_duplicate_fragments = prepared.chip_duplicate_fragments;
    run.control_duplicate_fragments = prepared.control_duplicate_fragments;
    run.chip_held = prepared.chip_held;
    run.control_held = prepared.control_held;
    run.chip_pairs = prepared.chip_pairs;
    run.control_pairs = prepared.control_pairs;
    // Checked before the contig loop, which divides by the window size.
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
        c.mappable = p.window_mappable;
        // Rounded up, as the last window may be partial: a length of 1050 in windows of 200 makes
        // 1249 / 200 = 6. A table of another size is refused, because its entries would not line
        // up with the windows.
        const size_t windows = static_cast<size_t>((p.length + run.window_size - 1) / run.window_size);
        if (c.mappable.size() != windows)
            throw CallError(p.name + ": the preparation gave " + std::to_string(c.mappable.size()) +
                            " windows' mappability for " + std::to_string(windows) + " windows");
        c.blacklist = p.blacklist;
        c.mappable_regions = p.mappable_regions;
        run.contigs.push_back(std::move(c));
    }
    addDrops(prepared.dropped_chip, "ChIP", "chip", run);
    addDrops(prepared.dropped_control, "control", "control", run);
    return run;
}

// Exchanges the two samples' counts and signal settings in a copy, leaving the given run as it
// was. Fragment length, window size, mappability and blacklists stay those of the original, as do
// `dir` and `has_control`. A new field that differs between the samples needs a swap here too.
RunContigs swappedRun(const RunContigs& run)
{
    RunContigs swapped = run;
    // Cleared because they describe the samples in their original roles; kept, the same drops
    // would appear again under this run.
    swapped.warnings.clear();
    swapped.dropped.clear();
    std::swap(swapped.chip_reads, swapped.control_reads);
    std::swap(swapped.signal_of_pairs, swapped.control_signal_of_pairs);
    std::swap(swapped.chip_duplicate_fragments, swapped.control_duplicate_fragments);
    std::swap(swapped.chip_held, swapped.control_held);
    std::swap(swapped.chip_pairs, swapped.control_pairs);
    // The contigs' own counts must follow the totals, since collectEvidence orders its jobs by
    // each contig's `chip_reads`.
    for (RunContig& c : swapped.contigs) std::swap(c.chip_reads, c.control_reads);
    return swapped;
}
