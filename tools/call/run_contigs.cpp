// Version 1 of the run directory: manifest.tsv with comma lists of the
// chromosomes, their sizes and ChIP read counts; chip/, control/ and signal/
// files named after the chromosome; mappability.txt as "name window bases".
#include "run_contigs.h"

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

#include "failure.h"

namespace {

std::map<std::string, std::string> readManifest(const std::string& path)
{
    std::ifstream in(path);
    if (!in) throw CallError("cannot read " + path + ": the run directory has no manifest");
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        if (tab != std::string::npos) values[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return values;
}

const std::string& need(const std::map<std::string, std::string>& m, const std::string& key, const std::string& path)
{
    auto it = m.find(key);
    if (it == m.end()) throw CallError(path + " has no '" + key + "' line");
    return it->second;
}

int64_t wholeNumber(const std::string& text, const std::string& what)
{
    size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || value < 0) throw CallError(what + " is not a whole number: '" + text + "'");
    return value;
}

std::vector<std::string> commaList(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) items.push_back(item);
    return items;
}

bool isMitochondrial(std::string name)
{
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.rfind("chr", 0) == 0) name = name.substr(3);
    return name == "m" || name == "mt" || name.find("mitochondri") != std::string::npos;
}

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
    const std::string manifest = dir + "/manifest.tsv";
    auto m = readManifest(manifest);
    RunContigs run;
    run.dir = dir;
    run.genome = need(m, "genome", manifest);
    run.fragment_length = static_cast<int>(wholeNumber(need(m, "fragment_length", manifest), "fragment_length"));
    run.window_size = static_cast<int>(wholeNumber(need(m, "window_size", manifest), "window_size"));
    run.chip_reads = wholeNumber(need(m, "chip_reads_kept", manifest), "chip_reads_kept");
    run.control_reads = wholeNumber(need(m, "control_reads_kept", manifest), "control_reads_kept");
    if (run.window_size <= 0) throw CallError(manifest + ": window_size must be positive");
    auto names = commaList(need(m, "chromosomes", manifest));
    auto sizes = commaList(need(m, "chromosome_sizes", manifest));
    auto reads = commaList(need(m, "chip_reads_per_chromosome", manifest));
    if (sizes.size() != names.size() || reads.size() != names.size())
        throw CallError(manifest + ": the chromosome, size and read lists differ in length");
    for (size_t i = 0; i < names.size(); i++) {
        RunContig c;
        c.name = c.stem = names[i];
        c.length = wholeNumber(sizes[i], "the size of " + names[i]);
        c.chip_reads = wholeNumber(reads[i], "the read count of " + names[i]);
        c.mitochondrial = isMitochondrial(c.name);
        c.chip_file = dir + "/chip/" + c.stem + ".txt";
        c.control_file = dir + "/control/" + c.stem + ".txt";
        c.signal_file = dir + "/signal/" + c.stem + ".sgr";
        c.mappable.assign((c.length + run.window_size - 1) / run.window_size, 0);
        run.contigs.push_back(std::move(c));
    }
    readMappability(dir + "/mappability.txt", run);
    for (const auto& [key, value] : m)
        if (key.rfind("dropped_", 0) == 0 && value != "0")
            run.warnings.push_back(value + " reads dropped: " + key.substr(8));
    return run;
}
