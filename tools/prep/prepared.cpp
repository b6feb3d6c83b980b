/*
 * Writes the two text files that describe a run directory from a PreparedRun, and fills one from
 * them again. When reading, the manifest's first line decides whether the directory can be used at
 * all; the lines after it go into the manifest map, and the typed fields are then taken from that
 * map. The contig table follows, one row to a contig. manifestLines lists the keys for both the
 * file and the map in memory, so a key added there needs its counterpart in readManifest.
 */
#include "prepared.h"

#include <cinttypes>
#include <cstdlib>
#include <fstream>

#include "failure.h"
#include "layout.h"
#include "outfile.h"
#include "values.h"

namespace {

void put(FILE* f, const char* key, const std::string& value)
{
    // unescapedValue undoes the escaping on reading. The key goes out as it is, so it must hold no
    // tab or line end: the reader cuts each line at its first tab.
    std::fprintf(f, "%s\t%s\n", key, escapedValue(value).c_str());
}

void writeContigs(const std::string& path, const std::vector<PreparedContig>& contigs)
{
    OutFile out(path);
    FILE* f = out.get();
    std::fprintf(f, "%s\n", layout::CONTIGS_HEADER);
    // The seven columns stand in the order in which readContigs takes them by index. Name and stem
    // are not escaped, so neither may hold a tab or a line end.
    for (const PreparedContig& c : contigs)
        std::fprintf(f, "%s\t%" PRId64 "\t%d\t%s\t%" PRId64 "\t%" PRId64 "\t%" PRId64 "\n", c.name.c_str(), c.length,
                     c.mitochondrial ? 1 : 0, c.stem.c_str(), c.chip_reads, c.control_reads, c.mappable_bases);
    out.close();
}

// The manifest's lines after the magic one, in the order written.
std::vector<std::pair<std::string, std::string>> manifestLines(const PreparedRun& r)
{
    std::vector<std::pair<std::string, std::string>> lines;
    // Hides the file-level put inside this function: it collects a line instead of writing one.
    auto put = [&](const std::string& key, const std::string& value) { lines.emplace_back(key, value); };
    auto count = [&](const std::string& key, int64_t value) { put(key, std::to_string(value)); };
    put("genome", r.genome);
    put("genome_source", r.genome_source);
    count("fragment_length", r.fragment_length);
    put("fragment_length_source", r.fragment_length_source);
    count("paired", r.paired ? 1 : 0);
    count("window_size", r.window_size);
    count("windows_per_chromosome", r.windows_per_chromosome);
    count("min_cnum", r.min_cnum);
    count("max_cnum", r.max_cnum);
    count("chip_reads_kept", r.chip_reads_kept);
    count("control_reads_kept", r.control_reads_kept);
    count("chip_fragments", r.chip_fragments);
    count("control_fragments", r.control_fragments);
    // The reason becomes the end of the key, and readManifest cuts the prefix off again to get it
    // back.
    for (const auto& [reason, n] : r.dropped_chip) count("dropped_chip_" + reason, n);
    for (const auto& [reason, n] : r.dropped_control) count("dropped_control_" + reason, n);
    // These have no field of their own: they must already stand in r.manifest when the run is
    // written, and one that is absent gets no line.
    for (const char* key : {"nsc", "rsc", "cross_correlation", "fragment_sizes"}) {  // when estimated, when paired
        auto it = r.manifest.find(key);
        if (it != r.manifest.end()) put(key, it->second);
    }
    put("chip", r.chip);
    put("control", r.control);
    // No line is written for an empty path; readManifest turns the missing key back into an empty
    // string.
    if (!r.mappable.empty()) put("mappable", r.mappable);
    if (!r.blacklist.empty()) put("blacklist", r.blacklist);
    return lines;
}

void writeManifest(const std::string& path, const PreparedRun& r)
{
    OutFile out(path);
    FILE* f = out.get();
    std::fprintf(f, "%s\n", layout::magicLine().c_str());
    for (const auto& [key, value] : manifestLines(r)) put(f, key.c_str(), value);
    out.close();
}

// Tab-separated fields of a line.
std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> fields;
    size_t from = 0;
    // Empty fields are kept, so the caller's count of columns holds: "a", tab, tab, "b" gives
    // three fields, and an empty line gives one.
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    return fields;
}

int64_t number(const std::string& text, const std::string& where)
{
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // Text left over after the digits, as in "12x", is refused. Empty text needs its own test,
    // since there the end pointer already stands on the closing null.
    if (text.empty() || *end != '\0') throw PrepError(where + ": '" + text + "' is not a whole number");
    return value;
}

// Typed look-up in the manifest's map, with errors that name the file and the key. It keeps
// references only, so the path and the map must outlive it.
class Manifest {
public:
    Manifest(const std::string& path, std::map<std::string, std::string>& values) : path_(path), values_(values) {}
    const std::string& text(const char* key) const
    {
        auto it = values_.find(key);
        if (it == values_.end()) throw PrepError(path_ + ": no '" + key + "' (damaged run directory?)");
        return it->second;
    }
    int64_t count(const char* key) const { return number(text(key), path_ + ", " + key); }
    std::string optional(const char* key) const
    {
        auto it = values_.find(key);
        return it == values_.end() ? std::string() : it->second;
    }

private:
    const std::string& path_;
    std::map<std::string, std::string>& values_;
};

void readManifest(const std::string& dir, PreparedRun& r)
{
    const std::string path = layout::file(dir, layout::MANIFEST);
    std::ifstream in(path);
    if (!in) throw PrepError(dir + " is not a run directory: it has no " + layout::MANIFEST);
    std::string line;
    std::getline(in, line);
    // An empty file leaves the line empty and so ends in one of the errors below.
    if (line != layout::magicLine()) {
        if (layout::isOurs(line))
            throw PrepError(dir + " is a run directory of version " + line.substr(line.find('\t') + 1) +
                            "; this brenvik-prep reads version " + std::to_string(layout::VERSION) +
                            ": prepare the reads again");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the dropped_ keys below are found the same way.
        if (line.rfind("version\t", 0) == 0)
            throw PrepError(dir + " is a run directory of an earlier brenvik-prep (" + line +
                            "), which this one cannot read: prepare the reads again");
        throw PrepError(path + " does not start with '" + layout::MAGIC + "': not a run directory");
    }
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos) throw PrepError(path + ": a line without a tab: '" + line + "'");
        // Only the first tab separates. If a key comes twice, the later line wins.
        r.manifest[line.substr(0, tab)] = unescapedValue(line.substr(tab + 1));
    }
    Manifest m(path, r.manifest);
    r.genome = m.text("genome");
    r.genome_source = m.text("genome_source");
    r.fragment_length = static_cast<int>(m.count("fragment_length"));
    r.fragment_length_source = m.text("fragment_length_source");
    r.paired = m.count("paired") != 0;
    r.window_size = static_cast<int>(m.count("window_size"));
    r.windows_per_chromosome = static_cast<int>(m.count("windows_per_chromosome"));
    r.min_cnum = static_cast<int>(m.count("min_cnum"));
    r.max_cnum = static_cast<int>(m.count("max_cnum"));
    r.chip_reads_kept = m.count("chip_reads_kept");
    r.control_reads_kept = m.count("control_reads_kept");
    r.chip_fragments = m.count("chip_fragments");
    r.control_fragments = m.count("control_fragments");
    for (const auto& [key, value] : r.manifest) {
        // 13 and 16 are the lengths of the two prefixes; what follows is the reason. No list of
        // reasons is kept here, so whichever ones the manifest names are loaded.
        if (key.rfind("dropped_chip_", 0) == 0) r.dropped_chip[key.substr(13)] = number(value, path + ", " + key);
        if (key.rfind("dropped_control_", 0) == 0) r.dropped_control[key.substr(16)] = number(value, path + ", " + key);
    }
    // Both keys are required, but their values may be empty, as the control's is in a run without
    // one.
    r.chip = m.text("chip");
    r.control = m.text("control");
    r.mappable = m.optional("mappable");
    r.blacklist = m.optional("blacklist");
}

void readContigs(const std::string& dir, PreparedRun& r)
{
    const std::string path = layout::file(dir, layout::CONTIGS);
    std::ifstream in(path);
    if (!in) throw PrepError("cannot open " + path + " (damaged run directory?)");
    std::string line;
    std::getline(in, line);
    if (line != layout::CONTIGS_HEADER) throw PrepError(path + ": line 1 is not the contig table's header");
    for (int64_t number_of_line = 2; std::getline(in, line); number_of_line++) {
        std::string where = path + " line " + std::to_string(number_of_line);
        std::vector<std::string> f = split(line);
        if (f.size() != 7) throw PrepError(where + ": expected 7 tab-separated fields");
        PreparedContig c;
        c.name = f[0];
        c.length = number(f[1], where);
        c.mitochondrial = number(f[2], where) != 0;
        c.stem = f[3];
        c.chip_reads = number(f[4], where);
        c.control_reads = number(f[5], where);
        c.mappable_bases = number(f[6], where);
        // A stem with a slash could lead file names built from it out of the run directory.
        if (c.name.empty() || c.stem.empty() || c.stem.find('/') != std::string::npos || c.length <= 0)
            throw PrepError(where + ": not a contig row");
        r.contigs.push_back(std::move(c));
    }
}

}  // namespace

PreparedRun readRunDirectory(const std::string& dir)
{
    PreparedRun r;
    r.dir = dir;
    // The manifest comes first, so a wrong directory or version is reported as such before the
    // contig table is opened.
    readManifest(dir, r);
    readContigs(dir, r);
    return r;
}

void writeRunDescription(const std::string& dir, PreparedRun& run)
{
    writeContigs(layout::file(dir, layout::CONTIGS), run.contigs);
    writeManifest(layout::file(dir, layout::MANIFEST), run);
    // manifestLines has built its whole list before the loop starts, so reading the estimated keys
    // from run.manifest and then assigning to it do not interfere.
    for (auto& [key, value] : manifestLines(run)) run.manifest[key] = std::move(value);
}
