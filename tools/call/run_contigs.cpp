// The run directory through the preparation's own reader (its manifest and
// contig table) and layout (file names); only the per-window mappability of
// every contig is read here.
#include "run_contigs.h"

#include <fstream>
#include <map>

#include "failure.h"
#include "layout.h"
#include "prepared.h"

namespace {

void readMappability(const std::string& path, RunContigs& run)
{
    std::map<std::string, RunContig*> by_stem;
    for (RunContig& c : run.contigs) by_stem[c.stem] = &c;
    std::ifstream in(path);
    if (!in) throw CallError("cannot read " + path);
    std::string stem;
    long long window, bases;
    int64_t line = 0;
    while (in >> stem >> window >> bases) {
        line++;
        auto it = by_stem.find(stem);
        if (it == by_stem.end()) continue;
        std::vector<int64_t>& m = it->second->mappable;
        if (window < 0 || window >= static_cast<long long>(m.size()) || bases < 0)
            throw CallError(path + " line " + std::to_string(line) + ": window " + std::to_string(window) +
                            " of " + stem + " is out of range");
        m[window] = bases;
    }
    if (!in.eof()) throw CallError(path + " line " + std::to_string(line + 1) + ": not 'name window bases'");
}

}  // namespace

RunContigs readRunContigs(const std::string& dir)
{
    PreparedRun prepared = readRunDirectory(dir);
    RunContigs run;
    run.dir = dir;
    run.genome = prepared.genome;
    run.fragment_length = prepared.fragment_length;
    run.window_size = prepared.window_size;
    run.chip_reads = prepared.chip_reads_kept;
    run.control_reads = prepared.control_reads_kept;
    if (run.window_size <= 0) throw CallError(dir + ": window_size must be positive");
    for (const PreparedContig& p : prepared.contigs) {
        RunContig c;
        c.name = p.name;
        c.stem = p.stem;
        c.length = p.length;
        c.chip_reads = p.chip_reads;
        c.mitochondrial = p.mitochondrial;
        c.chip_file = layout::chipFile(dir, c.stem);
        c.control_file = layout::controlFile(dir, c.stem);
        c.signal_file = layout::signalFile(dir, c.stem);
        c.mappable.assign((c.length + run.window_size - 1) / run.window_size, 0);
        run.contigs.push_back(std::move(c));
    }
    readMappability(layout::file(dir, layout::CONTIG_MAPPABILITY), run);
    for (const auto* dropped : {&prepared.dropped_chip, &prepared.dropped_control})
        for (const auto& [reason, count] : *dropped)
            if (count > 0)
                run.warnings.push_back(std::to_string(count) + (dropped == &prepared.dropped_chip ? " ChIP" : " control") +
                                       " reads dropped: " + reason);
    return run;
}
