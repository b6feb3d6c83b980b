/*
 * Builds the contig table of a run from a built-in list or a sizes file. Both sources pass each
 * contig through Genome::add, which checks the length, drops repeats and settles the engine slot,
 * stem and mitochondrial flag. Contigs keep the order they are added in, and the name index and
 * slot table hold positions in that list, so an entry must not move once added.
 */
#include "genome.h"

#include <cctype>
#include <cstring>

#include "failure.h"
#include "text.h"

int chromNumber(const char* name, size_t length)
{
    // A bare "chr" leaves length 0, which the range check below turns into 0.
    if (length >= 3 && std::memcmp(name, "chr", 3) == 0) {
        name += 3;
        length -= 3;
    }
    if (length == 1) {
        switch (name[0]) {
            case 'X': return 23;
            case 'Y': return 24;
            case 'M': return 25;
        }
    }
    if (length == 2 && name[0] == 'M' && name[1] == 'T') return 25;
    if (length < 1 || length > 2 || name[0] < '1' || name[0] > '9') return 0;  // no leading zero
    int n = name[0] - '0';
    if (length == 2) {
        if (name[1] < '0' || name[1] > '9') return 0;
        n = n * 10 + (name[1] - '0');
    }
    // Numbers stop at 22, so "chr23" gives 0 and X is reached only by its letter.
    return n <= 22 ? n : 0;
}

std::string chromName(int cnum)
{
    switch (cnum) {
        case 23: return "chrX";
        case 24: return "chrY";
        case 25: return "chrM";
    }
    return "chr" + std::to_string(cnum);
}

bool isMitochondrial(const std::string& name)
{
    // Lower case comes before the prefix test, so "CHRM" counts too, though chromNumber, which
    // minds case, gives it no slot.
    std::string key;
    for (char c : name) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key.rfind("chr", 0) == 0) key.erase(0, 3);
    return key == "m" || key == "mt" || key.rfind("mito", 0) == 0;
}

void Genome::add(const std::string& name, int64_t length, const std::string& where)
{
    // Positions are 32-bit in the engine, windows included.
    if (length <= 0 || length > INT32_MAX)
        throw PrepError(where + ": length of " + name + " must be 1 to 2147483647");
    // The repeat check goes by exact name: "1" and "chr1" are two contigs.
    int known = find(name);
    if (known >= 0) {
        if (contigs_[static_cast<size_t>(known)].length != length)
            throw PrepError(where + ": " + name + " is given two different lengths");
        return;
    }
    int cnum = chromNumber(name);
    if (cnum != 0 && slot_[cnum] >= 0) cnum = 0;  // "1" after "chr1": the slot is taken
    int index = static_cast<int>(contigs_.size());
    // With "chr1" at index 0, a following "1" loses the slot and gets the stem "contig2", so the
    // two never share a stem.
    std::string stem = cnum != 0 ? chromName(cnum) : "contig" + std::to_string(index + 1);
    contigs_.push_back(Contig{name, length, isMitochondrial(name), cnum, stem});
    index_.emplace(name, index);
    if (cnum != 0) slot_[cnum] = index;
}

int Genome::find(const std::string& name) const
{
    auto it = index_.find(name);
    return it == index_.end() ? -1 : it->second;
}

int Genome::minCnum() const
{
    // Slots start at 1; entry 0 of the table is never filled.
    for (int c = 1; c <= MAX_CHROM; c++)
        if (slot_[c] >= 0) return c;
    return 0;
}

int Genome::maxCnum() const
{
    for (int c = MAX_CHROM; c >= 1; c--)
        if (slot_[c] >= 0) return c;
    return 0;
}

Genome builtinGenome(const std::string& name)
{
    for (const BuiltinGenome* g = BUILTIN_GENOMES; g->name != nullptr; g++) {
        if (name != g->name) continue;
        Genome genome;
        genome.label = name;
        genome.source = "builtin";
        for (const ChromSize* c = g->chroms; c->name != nullptr; c++) genome.add(c->name, c->size, name);
        return genome;
    }
    // No name matched: the error lists the ones that would.
    std::string known;
    for (const BuiltinGenome* g = BUILTIN_GENOMES; g->name != nullptr; g++) known += std::string(" ") + g->name;
    throw PrepError("unknown genome '" + name + "' (built in:" + known + "; or give --chrom-sizes FILE)");
}

Genome genomeFromSizesFile(const std::string& path)
{
    Genome genome;
    genome.label = path;
    genome.source = "sizes";
    LineReader in(path);
    Field fields[2];
    while (in.next()) {
        if (in.skippable()) continue;
        std::string_view line = in.line();
        // Only two fields are asked for, so further columns are ignored.
        if (splitFields(line.data(), line.size(), fields, 2) < 2)
            throw PrepError(in.where() + ": expected a contig name and a length");
        genome.add(fields[0].str(), parseCount(in, fields[1], "length (column 2)"), in.where());
    }
    if (genome.size() == 0) throw PrepError(path + ": no contig listed");
    return genome;
}
