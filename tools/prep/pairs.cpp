/*
 * Joins the two mates of a pair into one fragment in a single pass over coordinate-sorted
 * alignments. Each alignment first expires what the reading has passed, then is dropped with a
 * reason, completes a waiting mate or waits itself. finish() must follow the last add(), or mates
 * still waiting go uncounted.
 */
#include "pairs.h"

#include <algorithm>

#include <htslib/sam.h>

const char* const PAIR_DROP_NAMES[N_PAIR_DROPS] = {"unpaired", "improper_pair", "mate_unmapped",
                                                   "mate_on_other_contig", "mate_missing"};

void PairMatcher::add(const Mate& m)
{
    expire(m.tid, m.pos);
    // N_PAIR_DROPS stands for no reason to drop. The first test that applies gives the reason, so
    // a pair split over two contigs is not counted as improper.
    PairDrop why = N_PAIR_DROPS;
    if (!(m.flag & BAM_FPAIRED)) why = PAIR_UNPAIRED;
    else if (m.flag & BAM_FMUNMAP) why = PAIR_MATE_UNMAPPED;
    else if (m.mate_tid != m.tid) why = PAIR_MATE_ON_OTHER_CONTIG;
    else if (!(m.flag & BAM_FPROPER_PAIR)) why = PAIR_IMPROPER;
    if (why != N_PAIR_DROPS) {
        dropped[why]++;
        return;
    }
    auto w = waiting_.find(std::string(m.name));
    if (w != waiting_.end()) {
        int64_t start = std::min(w->second.start, m.pos), end = std::max(w->second.end, m.end);
        waiting_.erase(w);
        if (isSurplusCopy(start, end)) return;
        lengths.add(end - start);
        emit_(PairedFragment{m.tid, start, end - start});
    } else if (m.mate_pos < m.pos) {
        dropped[PAIR_MATE_MISSING]++;  // its mate came earlier and was dropped, or never came
    } else {
        // A mate at this same position waits too: expire() removes only positions strictly before
        // the current one, so the second still finds it.
        waiting_.emplace(std::string(m.name), Waiting{m.pos, m.end, m.mate_pos});
        due_.emplace(m.mate_pos, std::string(m.name));
    }
}

bool PairMatcher::isSurplusCopy(int64_t start, int64_t end)
{
    if (copies_ <= 0) return false;
    auto [it, first] = made_.try_emplace({start, end}, 0);
    if (first) made_ends_.emplace(end, start);
    // With a cap of 2, the third fragment of the same start and end is counted as a duplicate and
    // not emitted.
    if (it->second >= copies_) {
        duplicates++;
        return true;
    }
    it->second++;
    return false;
}

void PairMatcher::expire(int32_t tid, int64_t pos)
{
    if (tid != tid_) {  // a mate on the same contig is never met past it
        dropped[PAIR_MATE_MISSING] += static_cast<int64_t>(waiting_.size());
        waiting_.clear();
        due_ = {};
        made_.clear();
        made_ends_ = {};
        tid_ = tid;
        return;
    }
    while (!made_ends_.empty() && made_ends_.top().first < pos) {  // no later fragment ends before its mate's position
        made_.erase({made_ends_.top().second, made_ends_.top().first});
        made_ends_.pop();
    }
    while (!due_.empty() && due_.top().first < pos) {
        // A matched pair leaves its entry in due_, so the name may be gone by now or wait for
        // another position; only a waiting mate due here is missing.
        auto w = waiting_.find(due_.top().second);
        if (w != waiting_.end() && w->second.mate_pos == due_.top().first) {
            waiting_.erase(w);
            dropped[PAIR_MATE_MISSING]++;
        }
        due_.pop();
    }
}

// No contig has index -2, so this takes the contig-change branch, which counts all waiting mates
// as missing.
void PairMatcher::finish() { expire(-2, 0); }
