// Chromosomes as the engine numbers them (1..22, 23 = X, 24 = Y, 25 = M) and
// the sizes of the genome a run is prepared for.
#ifndef BRENVIK_PREP_GENOME_H
#define BRENVIK_PREP_GENOME_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int MAX_CHROM = 25;

// The engine's number of a chromosome name, or 0 when the name has none
// (scaffolds, unplaced and alternative contigs).  The prefix "chr" is optional
// and MT is taken for M, so both naming styles of the common assemblies work.
int chromNumber(const char* name, size_t length);
inline int chromNumber(const std::string& name) { return chromNumber(name.data(), name.size()); }

// chr1..chr22, chrX, chrY, chrM for 1..25.
std::string chromName(int cnum);

struct ChromSize {
    const char* name;
    int64_t size;
};
struct BuiltinGenome {
    const char* name;
    const ChromSize* chroms;  // ends with a null name
};
extern const BuiltinGenome BUILTIN_GENOMES[];  // ends with a null name

struct Genome {
    std::string label;                  // what the sizes came from
    int64_t size[MAX_CHROM + 1] = {};   // by chromosome number; 0 = not in the genome

    bool has(int cnum) const { return cnum >= 1 && cnum <= MAX_CHROM && size[cnum] > 0; }
    int minCnum() const;
    int maxCnum() const;
    std::vector<int> chromosomes() const;  // numbers in the genome, ascending
};

// A built-in assembly by name; throws for an unknown one.
Genome builtinGenome(const std::string& name);

// A two-column "name size" file; lines of unnumbered chromosomes are passed
// over.  Throws naming the file and line for a malformed line.
Genome genomeFromSizesFile(const std::string& path);

// Sets a size after checking it, for the header of an alignment file.
void setChromSize(Genome& genome, int cnum, int64_t size, const std::string& where);

#endif
