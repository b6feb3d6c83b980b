// The contig table of a run: every contig of the genome in the genome's own
// order, with its name as the input gives it, its length, whether it is the
// mitochondrion, and the file stem its run-directory files are named by.
// The naming rules (engine numbers, stems, the mitochondrial flag) live here
// and nowhere else.
#ifndef BRENVIK_PREP_GENOME_H
#define BRENVIK_PREP_GENOME_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The engine's chromosome slots: 1..22, 23 = X, 24 = Y, 25 = M.
constexpr int MAX_CHROM = 25;

// The engine's number of a contig name, or 0 when the name has none
// (scaffolds, unplaced and alternative contigs, other assemblies' names).
// The prefix "chr" is optional and MT is taken for M.
int chromNumber(const char* name, size_t length);
inline int chromNumber(const std::string& name) { return chromNumber(name.data(), name.size()); }

// chr1..chr22, chrX, chrY, chrM for 1..25.
std::string chromName(int cnum);

// M, MT or a name starting with "mito", any case, "chr" prefix optional.
bool isMitochondrial(const std::string& name);

struct ChromSize {
    const char* name;
    int64_t size;
};
struct BuiltinGenome {
    const char* name;
    const ChromSize* chroms;  // ends with a null name
};
extern const BuiltinGenome BUILTIN_GENOMES[];  // ends with a null name

struct Contig {
    std::string name;
    int64_t length;
    bool mitochondrial;
    int cnum;          // the engine slot this contig's files fill, 0 for none
    std::string stem;  // chrN for a slot, contig<1-based index> otherwise
};

class Genome {
public:
    std::string label;   // what the sizes came from
    std::string source;  // builtin, sizes or header

    // Appends a contig after checking its length; `where` names the source for
    // errors.  A name met again must come with the same length and is kept once.
    void add(const std::string& name, int64_t length, const std::string& where);

    const std::vector<Contig>& contigs() const { return contigs_; }
    size_t size() const { return contigs_.size(); }
    const Contig& operator[](size_t index) const { return contigs_[index]; }
    // The contig's index, or -1 when the genome has no contig of that name.
    int find(const std::string& name) const;
    // The contig in an engine slot, or -1.
    int inSlot(int cnum) const { return cnum >= 1 && cnum <= MAX_CHROM ? slot_[cnum] : -1; }
    int minCnum() const;  // 0 when no contig fills a slot
    int maxCnum() const;

private:
    std::vector<Contig> contigs_;
    std::unordered_map<std::string, int> index_;
    int slot_[MAX_CHROM + 1] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// A built-in assembly by name; throws for an unknown one.
Genome builtinGenome(const std::string& name);

// A two-column "name size" file, every line a contig.  Throws naming the
// file and line for a malformed line.
Genome genomeFromSizesFile(const std::string& path);

#endif
