// The fragment length of single-end reads, from the data: a fragment puts a
// forward read's 5' end at its first base and a reverse read's 5' end at its
// last, so the two strands' 5' ends correlate best when one is shifted by the
// fragment length.  The profile of that correlation over the shift also gives
// the two usual quality figures of a ChIP sample (NSC and RSC).
#ifndef BRENVIK_PREP_FRAGMENT_LENGTH_H
#define BRENVIK_PREP_FRAGMENT_LENGTH_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One contig's 5' ends (0-based): a forward read's first base, a reverse
// read's last base.
struct StrandEnds {
    int64_t length = 0;  // of the contig
    std::vector<int32_t> forward, reverse;

    // A read covering [pos, pos + span).
    void add(int64_t pos, int64_t span, bool reverse_strand)
    {
        if (reverse_strand) reverse.push_back(static_cast<int32_t>(pos + span - 1));
        else forward.push_back(static_cast<int32_t>(pos));
    }
};

struct FragmentLengthEstimate {
    int fragment_length = 0;
    int read_length = 0;
    // profile[l]: the correlation of the strands' 5' ends for fragments of l
    // bases (a reverse end l - 1 bases after a forward one); profile[0] unused.
    std::vector<double> profile;
    // The background: the lowest value of the profile smoothed over a few
    // shifts, as single shifts are noisy at low depth.
    double minimum = 0;
    // NSC: the smoothed profile at the fragment length over the background;
    // RSC: its height above the background over that of the profile at the
    // read length.  Both 0 when undefined (no background above 0, no peak
    // at the read length).
    double nsc = 0, rsc = 0;
};

// Shifts up to `max_length` are looked at.  The peak at the read length that
// the mappability of the reads alone makes is not taken for the fragment's.
// Sorts the 5' ends.  Throws PrepError saying to give the fragment length when
// the reads are too few or show no peak apart from that one.
constexpr int LONGEST_FRAGMENT = 1000;  // the longest shift looked at by default
FragmentLengthEstimate estimateFragmentLength(std::vector<StrandEnds>& contigs, int read_length,
                                              int max_length = LONGEST_FRAGMENT);
// The same over `contigs` contigs whose ends `ends_of(c)` gives a few at a
// time, so they need not all be held at once: on `threads` threads, each
// calling it for one contig after another.
FragmentLengthEstimate estimateFragmentLength(size_t contigs, const std::function<StrandEnds(size_t)>& ends_of,
                                              int read_length, int max_length = LONGEST_FRAGMENT, int threads = 1);

// The profile as "shift:correlation" pairs joined by commas, every shift from
// 1, three significant digits: one line a run's record can carry for a plot.
std::string profileText(const FragmentLengthEstimate& estimate);

// The fragments' first bases for the signal track: a forward read's 5' end,
// and a reverse read's 5' end less fragment_length - 1; in order.
std::vector<int32_t> fragmentStarts(const StrandEnds& ends, int fragment_length);

#endif
