/*
 * Reads one BED record per call, passing over skippable lines and checking the columns it uses.
 * The contig found for a name is kept between calls, so a run of lines with the same name searches
 * the genome once.
 */
#include "bed.h"

#include <cstring>

#include "failure.h"

bool BedReader::next(BedRecord& record, bool need_strand)
{
    while (in_.next()) {
        if (in_.skippable()) continue;
        std::string_view line = in_.line();
        size_t columns = splitFields(line.data(), line.size(), fields_, 6);
        if (columns < 3) throw PrepError(in_.where() + ": expected at least 3 columns (contig, start, end)");
        const Field& name = fields_[0];
        // Without looked_up_, an empty name on the first line would equal the still empty
        // last_name_ and never be looked up.
        if (!looked_up_ || name.size != last_name_.size() || std::memcmp(name.data, last_name_.data(), name.size) != 0) {
            last_name_.assign(name.data, name.size);
            last_contig_ = genome_.find(last_name_);
            looked_up_ = true;
        }
        record.contig = last_contig_;
        // Views the reader's own copy, which a later line with another name overwrites.
        record.name = last_name_;
        record.start = parseCount(in_, fields_[1], "start (column 2)");
        record.end = parseCount(in_, fields_[2], "end (column 3)");
        if (record.end <= record.start) throw PrepError(in_.where() + ": end (column 3) must be greater than start (column 2)");
        record.reverse = false;
        if (need_strand) {
            if (columns < 6) throw PrepError(in_.where() + ": expected the strand (+ or -) in column 6");
            const Field& strand = fields_[5];
            if (strand.size != 1 || (strand.data[0] != '+' && strand.data[0] != '-'))
                throw PrepError(in_.where() + ": strand (column 6) must be + or -, not '" + strand.str() + "'");
            record.reverse = strand.data[0] == '-';
        }
        return true;
    }
    return false;
}
