// Paired-end alignments as fragments: the two mates of a properly paired
// template make one fragment, from the leftmost to the rightmost base either
// covers.  Records come sorted by coordinate, so the first mate of a pair
// waits for the second only until the reading passes the second's position.
// Copies of a fragment (the same contig, start and end, whichever mate comes
// first and on whichever strand) are duplicates of one molecule; beyond a
// cap they are not made, as duplicate marking on pairs does.  A fragment is
// made when its rightmost mate is read, and later fragments end past that
// mate's position, so a fragment is remembered only until the reading
// passes its end.
#ifndef BRENVIK_PREP_PAIRS_H
#define BRENVIK_PREP_PAIRS_H

#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lengths.h"

// Why an alignment makes no fragment; counted per alignment.
enum PairDrop { PAIR_UNPAIRED, PAIR_IMPROPER, PAIR_MATE_UNMAPPED, PAIR_MATE_ON_OTHER_CONTIG, PAIR_MATE_MISSING,
                N_PAIR_DROPS };
extern const char* const PAIR_DROP_NAMES[N_PAIR_DROPS];

// What the matching needs of a primary, mapped alignment that passed the
// reader's filters.
struct Mate {
    std::string_view name;
    uint16_t flag;
    int32_t tid, mate_tid;
    int64_t pos, end, mate_pos;  // 0-based; end one past the last reference base covered
};

struct PairedFragment {
    int32_t tid;
    int64_t start, length;
};

class PairMatcher {
public:
    // `emit` takes every fragment as its second mate is met.
    // With `copies` > 0 at most that many fragments of one start and end are
    // made; 0 makes every copy.
    explicit PairMatcher(std::function<void(const PairedFragment&)> emit, int copies = 0)
        : emit_(std::move(emit)), copies_(copies)
    {
    }

    void add(const Mate& m);
    void finish();  // at the end of the file: mates still waiting are missing

    int64_t dropped[N_PAIR_DROPS] = {};
    LengthHistogram lengths;  // of the fragments made; their number is lengths.total()
    int64_t duplicates = 0;   // fragments not made: copies beyond the cap

private:
    struct Waiting {
        int64_t start, end, mate_pos;
    };
    void expire(int32_t tid, int64_t pos);
    bool isSurplusCopy(int64_t start, int64_t end);

    struct EndsHash {
        size_t operator()(const std::pair<int64_t, int64_t>& e) const
        {
            return std::hash<int64_t>()(e.first * 1000003 + e.second);
        }
    };

    std::function<void(const PairedFragment&)> emit_;
    std::unordered_map<std::string, Waiting> waiting_;
    // Waiting mates by the position their mate should be met at, soonest first.
    std::priority_queue<std::pair<int64_t, std::string>, std::vector<std::pair<int64_t, std::string>>,
                        std::greater<>>
        due_;
    int32_t tid_ = -1;
    int copies_;
    // Fragments of this contig that a later one may still copy: how many of
    // each start and end were made, and their ends, soonest first.
    std::unordered_map<std::pair<int64_t, int64_t>, int, EndsHash> made_;
    std::priority_queue<std::pair<int64_t, int64_t>, std::vector<std::pair<int64_t, int64_t>>, std::greater<>>
        made_ends_;  // (end, start)
};

#endif
