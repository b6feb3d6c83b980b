// The threads that decompress the alignment files read at the same time:
// the run's threads split between them, so the ChIP's and the control's
// readers never hold more cores between them than the run was given.  Each
// file has its own htslib pool: one pool shared by both readers was slower
// (its one lock taken for every block), and a pool of one thread only adds
// switches to what the reader would do itself.
#ifndef BRENVIK_PREP_DECODE_POOL_H
#define BRENVIK_PREP_DECODE_POOL_H

#include <htslib/hts.h>

class DecodePool {
public:
    // `threads` for the whole reading, `readers` the files read at once.
    DecodePool(int threads, int readers) : per_file_(readers > 0 && threads / readers > 1 ? threads / readers : 0) {}

    // The file's blocks decompressed by threads of its own from here on
    // (by the reading thread when the share is one).  Throws when htslib
    // refuses.
    void attach(htsFile* fp, const char* path) const;
    int perFile() const { return per_file_; }  // 0: none

private:
    int per_file_;
};

#endif
