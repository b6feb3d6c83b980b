// One sample's per-contig read files in the layout the engine's read parser
// takes, and the counts of what was kept and of what was dropped, by reason.
#ifndef BRENVIK_PREP_READFILES_H
#define BRENVIK_PREP_READFILES_H

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contigfiles.h"
#include "failure.h"
#include "fragment_length.h"
#include "genome.h"
#include "held_fragments.h"
#include "held_reads.h"
#include "lengths.h"
#include "mappability.h"

class ReadRecord;

enum Drop { DROP_UNMAPPED, DROP_SECONDARY, DROP_QC_FAIL, DROP_LOW_MAPQ, DROP_NOT_IN_GENOME, DROP_BEYOND_END,
            DROP_BLACKLIST, DROP_UNMAPPABLE, N_DROPS };
extern const char* const DROP_NAMES[N_DROPS];

// The first read that lay past its contig's end, to name in a message.
struct PastEnd {
    int contig = -1;  // none yet
    int64_t start = 0, end = 0;  // 0-based, half-open
};

struct SampleCounts {
    std::vector<int64_t> kept;  // by contig index
    int64_t dropped[N_DROPS] = {};
    PastEnd first_past_end;
    std::map<std::string, int64_t, std::less<>> outside;  // reads on contigs not in the genome, by contig

    int64_t totalKept() const;
    int64_t totalDropped() const;
};

// Where the reads kept go besides the counts.
struct ReadsKept {
    bool files = true;         // DIR/STEM.txt for every contig
    bool hand_over = false;    // held in memory to the end, for takeHeld()
};

class ReadFiles {
public:
    // Opens DIR/STEM.txt for every contig.  With `keep_fragments` the reads'
    // 5' ends (and the fragments of pairs) are kept for the fragment length
    // and the signal track.  Reads whose 5' base lies in
    // `blacklist` (normalised intervals by contig index; null for none), or
    // outside `mappable` (likewise; null: all is mappable), are dropped.
    ReadFiles(const std::string& dir, const Genome& genome, bool keep_fragments, const Regions* blacklist = nullptr,
              const Regions* mappable = nullptr, ReadsKept kept = ReadsKept());

    // One aligned read on contig `contig` of the genome: 0-based leftmost
    // position and the reference bases it covers.  Reads past the contig's end
    // or in the blacklist are counted as dropped.
    void add(int contig, int64_t pos, int64_t span, bool reverse);
    // One paired-end fragment of the reference bases [start, start + length):
    // written as a forward read at its first base, and with `keep_fragments`
    // kept with its own end for the signal track.  Dropped like a read by
    // that first base.
    void addFragment(int contig, int64_t start, int64_t length);
    // From here on reads and fragments are taken as ATAC insertions
    // (insertions.h), each a pseudo-read of a `window`-base fragment.
    void countInsertions(int window) { insertion_window_ = window; }
    void drop(Drop reason)
    {
        if (record_ != nullptr) recordDrop(reason);
        countDrop(reason);
    }
    // A read on a contig the genome does not have.
    void dropOutside(std::string_view contig_name);
    void close();  // throws when a write failed
    // While `flag` is set, the next reads end the reading with a PrepError:
    // a sample read beside another stops when the other fails.
    void cancelWhen(const std::atomic<bool>* flag) { cancel_ = flag; }
    // From here on every read, fragment and drop handed over is also kept in
    // `record` (null: no longer), for later preparations to replay.
    void recordInto(ReadRecord* record) { record_ = record; }
    // Keeps half of the reads (or fragments) that would be kept: those whose
    // place among them falls into `half` (0 or 1) of a split drawn from
    // `seed`.  The two halves of one seed part the sample; the split depends
    // on the order of the reads only, never on threads.
    void keepHalf(uint64_t seed, int half)
    {
        split_seed_ = seed;
        half_ = half;
    }

    // The kept reads' 5' ends by contig, as the read files list them (a
    // pair's at its fragment's first base), for the fragment length; and the
    // median length of the reads.  Complete once closed.
    const HeldReads& held() const { return *held_; }
    int64_t medianReadLength() const { return read_lengths_.median(); }
    // A contig's fragments for the signal track, handed over once: its
    // pairs' own, or with none its reads extended to `fragment_length` (the
    // ends left empty).  What is held of the contig is freed then unless it
    // is handed over.
    FragmentBounds takeFragments(size_t contig, int fragment_length);
    // The held reads, once closed (null unless handed over).
    std::shared_ptr<const HeldReads> takeHeld() { return hand_over_ ? std::move(held_) : nullptr; }
    // The held pairs, once closed (null unless handed over and kept).
    std::shared_ptr<const HeldFragments> takeHeldFragments() { return hand_over_ ? std::move(fragments_) : nullptr; }
    SampleCounts counts;
    LengthHistogram fragment_lengths;  // of the paired fragments kept

private:
    void countDrop(Drop reason)
    {
        counts.dropped[reason]++;
        pace();
    }
    void recordDrop(Drop reason);
    // Every few thousand reads: the cancel flag's check.
    void pace()
    {
        if ((++paced_ & 0xfff) == 0 && cancel_ != nullptr && cancel_->load(std::memory_order_relaxed))
            throw PrepError("the reading was cancelled");
    }
    static bool inside(const std::vector<Interval>& list, int64_t pos);
    // Whether a read or fragment of [pos, pos + span) with its 5' base at
    // `five_prime` is kept; counts it as dropped otherwise.
    bool keeps(size_t contig, int64_t pos, int64_t span, int64_t five_prime);
    bool inHalf();  // the next kept read's side of the split
    void writeRead(size_t contig, int64_t five_prime, bool reverse);  // one read kept: held, in its file, counted

    const Genome& genome_;
    const Regions* blacklist_;
    const Regions* mappable_;
    std::optional<ContigFiles> files_;
    std::vector<std::string> tail_;  // by contig: the fields between sequence and position
    std::shared_ptr<HeldReads> held_;  // null: none held
    bool hand_over_;
    LengthHistogram read_lengths_;
    std::shared_ptr<HeldFragments> fragments_;  // of pairs; null unless kept
    const std::atomic<bool>* cancel_ = nullptr;
    uint64_t paced_ = 0;
    int insertion_window_ = 0;  // 0: reads as they are
    void addInsertion(size_t contig, int64_t site, bool reverse);
    int half_ = -1;  // -1: every read
    uint64_t split_seed_ = 0, split_place_ = 0;
    ReadRecord* record_ = nullptr;
};

#endif
