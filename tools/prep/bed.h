// BED records, plain or gzipped: chromosome, 0-based start, end, and for reads
// the strand in column 6.
#ifndef BRENVIK_PREP_BED_H
#define BRENVIK_PREP_BED_H

#include <cstdint>
#include <set>
#include <string>

#include "text.h"

struct BedRecord {
    int cnum;  // 0 for a chromosome without a number
    int64_t start, end;
    bool reverse;
};

class BedReader {
public:
    explicit BedReader(const std::string& path) : in_(path) {}
    // The next record; false at the end.  Throws naming the file and line for a
    // malformed one (too few columns, a position that is not a number, an end
    // not after the start, or with `need_strand` a column 6 other than + or -).
    bool next(BedRecord& record, bool need_strand);
    // Names of the chromosomes without a number met so far.
    const std::set<std::string>& unnumbered() const { return unnumbered_; }

private:
    LineReader in_;
    Field fields_[6];  // a read needs no column past the strand
    std::string last_name_;  // files come grouped by chromosome: look a name up once per group
    int last_cnum_ = -1;
    std::set<std::string> unnumbered_;
};

#endif
