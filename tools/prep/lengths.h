// Counts of lengths (of reads, of fragments) and their median, in memory of
// the longest length rather than of the number counted.
#ifndef BRENVIK_PREP_LENGTHS_H
#define BRENVIK_PREP_LENGTHS_H

#include <cstdint>
#include <vector>

class LengthHistogram {
public:
    void add(int64_t length)
    {
        if (length < 0) return;
        if (static_cast<uint64_t>(length) >= counts_.size()) counts_.resize(static_cast<size_t>(length) + 1, 0);
        counts_[static_cast<size_t>(length)]++;
        total_++;
    }
    int64_t total() const { return total_; }
    // The lower median; 0 when nothing was counted.
    int64_t median() const
    {
        int64_t seen = 0;
        for (size_t l = 0; l < counts_.size(); l++)
            if ((seen += counts_[l]) * 2 >= total_ && total_ > 0) return static_cast<int64_t>(l);
        return 0;
    }

private:
    std::vector<int64_t> counts_;
    int64_t total_ = 0;
};

#endif
