// BED records, plain or gzipped: contig, 0-based start, end, and for reads
// the strand in column 6.
#ifndef BRENVIK_PREP_BED_H
#define BRENVIK_PREP_BED_H

#include <cstdint>
#include <string>
#include <string_view>

#include "genome.h"
#include "text.h"

struct BedRecord {
    int contig;             // index in the genome, -1 for a contig it does not have
    std::string_view name;  // of the contig; valid until the next record
    int64_t start, end;
    bool reverse;
};

class BedReader {
public:
    BedReader(const std::string& path, const Genome& genome) : in_(path), genome_(genome) {}
    // The next record; false at the end.  Throws naming the file and line for a
    // malformed one (too few columns, a position that is not a number, an end
    // not after the start, or with `need_strand` a column 6 other than + or -).
    bool next(BedRecord& record, bool need_strand);

private:
    LineReader in_;
    const Genome& genome_;
    Field fields_[6];  // a read needs no column past the strand
    std::string last_name_;  // files come grouped by contig: look a name up once per group
    int last_contig_ = -1;
    bool looked_up_ = false;
};

#endif
