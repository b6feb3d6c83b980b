// Counts of lengths (of reads, of fragments) and their median.  Lengths as
// reads and fragments have them are counted in a table; the rare longer ones
// (a BED record or a pair spanning megabases) apart, so that no input can
// make the table large.
#ifndef BRENVIK_PREP_LENGTHS_H
#define BRENVIK_PREP_LENGTHS_H

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

class LengthHistogram {
public:
    static constexpr int64_t TABLED = 1 << 16;  // lengths below this are tabled

    void add(int64_t length)
    {
        if (length < 0) return;
        total_++;
        if (length >= TABLED) {
            long_[length]++;
            return;
        }
        if (static_cast<uint64_t>(length) >= counts_.size()) counts_.resize(static_cast<size_t>(length) + 1, 0);
        counts_[static_cast<size_t>(length)]++;
    }
    int64_t total() const { return total_; }
    // The lower median; 0 when nothing was counted.
    int64_t median() const
    {
        if (total_ == 0) return 0;
        int64_t seen = 0;
        for (size_t l = 0; l < counts_.size(); l++)
            if ((seen += counts_[l]) * 2 >= total_) return static_cast<int64_t>(l);
        for (const auto& [length, n] : long_)
            if ((seen += n) * 2 >= total_) return length;
        return 0;
    }

    // Counts in bins of `bin` lengths from 0, the last bin holding every
    // length from `up_to` on.
    std::vector<int64_t> binned(int64_t bin, int64_t up_to) const
    {
        std::vector<int64_t> bins(static_cast<size_t>(up_to / bin) + 1, 0);
        for (size_t l = 0; l < counts_.size(); l++)
            bins[static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(l), up_to) / bin)] += counts_[l];
        for (const auto& [length, n] : long_) bins.back() += n;
        return bins;
    }

private:
    std::vector<int64_t> counts_;
    std::map<int64_t, int64_t> long_;
    int64_t total_ = 0;
};

#endif
