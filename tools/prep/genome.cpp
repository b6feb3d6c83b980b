#include "genome.h"

#include <cerrno>
#include <cstring>

#include "failure.h"
#include "text.h"

int chromNumber(const char* name, size_t length)
{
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

int Genome::minCnum() const
{
    for (int c = 1; c <= MAX_CHROM; c++)
        if (has(c)) return c;
    return 0;
}

int Genome::maxCnum() const
{
    for (int c = MAX_CHROM; c >= 1; c--)
        if (has(c)) return c;
    return 0;
}

std::vector<int> Genome::chromosomes() const
{
    std::vector<int> list;
    for (int c = 1; c <= MAX_CHROM; c++)
        if (has(c)) list.push_back(c);
    return list;
}

Genome builtinGenome(const std::string& name)
{
    for (const BuiltinGenome* g = BUILTIN_GENOMES; g->name != nullptr; g++) {
        if (name != g->name) continue;
        Genome genome;
        genome.label = name;
        for (const ChromSize* c = g->chroms; c->name != nullptr; c++) genome.size[chromNumber(c->name)] = c->size;
        return genome;
    }
    std::string known;
    for (const BuiltinGenome* g = BUILTIN_GENOMES; g->name != nullptr; g++) known += std::string(" ") + g->name;
    throw PrepError("unknown genome '" + name + "' (built in:" + known + "; or give --chrom-sizes FILE)");
}

void setChromSize(Genome& genome, int cnum, int64_t size, const std::string& where)
{
    // Positions are 32-bit in the engine, windows included.
    if (size <= 0 || size > INT32_MAX)
        throw PrepError(where + ": size of " + chromName(cnum) + " must be 1 to 2147483647");
    if (genome.size[cnum] != 0 && genome.size[cnum] != size)
        throw PrepError(where + ": " + chromName(cnum) + " is given two different sizes");
    genome.size[cnum] = size;
}

Genome genomeFromSizesFile(const std::string& path)
{
    Genome genome;
    genome.label = path;
    LineReader in(path);
    Field fields[2];
    while (in.next()) {
        if (in.skippable()) continue;
        std::string_view line = in.line();
        if (splitFields(line.data(), line.size(), fields, 2) < 2)
            throw PrepError(in.where() + ": expected a chromosome name and a size");
        int cnum = chromNumber(fields[0].data, fields[0].size);
        if (cnum == 0) continue;
        setChromSize(genome, cnum, parseCount(in, fields[1], "size (column 2)"), in.where());
    }
    if (genome.minCnum() == 0) throw PrepError(path + ": no chromosome chr1..chr22, chrX, chrY or chrM listed");
    return genome;
}
