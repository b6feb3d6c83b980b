// Line-by-line reading of plain or gzipped text files, with the line number
// kept for error messages, and the writing of the output files' lines.
#ifndef BRENVIK_PREP_TEXT_H
#define BRENVIK_PREP_TEXT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <sys/types.h>

#include <htslib/hts.h>

#include "fields.h"
#include "readahead.h"

class LineReader {
public:
    explicit LineReader(const std::string& path);  // throws when the file cannot be opened
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // False at the end.  Throws on a read error (a cut gzip file), a BGZF
    // file without its end-of-file marker (cut between blocks), or binary
    // data.  A UTF-8 byte-order mark before the first line is skipped.
    bool next();
    // Without its newline and a carriage return before it, and followed by
    // PADDING readable bytes; valid until next().
    std::string_view line() const { return std::string_view(buf_.get() + line_.begin, line_.size); }
    // Blank lines, comments and the track and browser lines of BED files.
    bool skippable() const;
    std::string where() const;  // "FILE line N"
    const std::string& path() const { return path_; }

private:
    struct Cut {
        size_t begin, size;
    };
    enum Got { LINE, END, FAILED };
    enum Failure { READ_ERROR, CUT_AT_BLOCK, BINARY };
    static constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
    Got cut(Cut& line);
    ssize_t fill();

    std::string path_;
    htsFile* fp_ = nullptr;
    std::unique_ptr<ReadAhead> blocks_;  // for compressed files
    const char* block_ = nullptr;        // what is left of the last block
    size_t block_left_ = 0;
    // Lines are cut in place from a buffer of the file's text: [scan_, end_)
    // is not cut yet, and the current line before it is kept when it refills.
    std::unique_ptr<char[]> buf_;
    size_t capacity_ = 0, scan_ = 0, end_ = 0;
    Cut line_ = {0, 0}, ahead_ = {0, 0};
    Got state_ = LINE;  // of the line read ahead
    bool started_ = false, ended_ = false, bgzf_ = false;
    Failure failure_ = READ_ERROR;
    int64_t number_ = 0;
};

[[noreturn]] void notACount(const LineReader& in, const Field& field, const char* what);

// A field of the reader's line as a non-negative decimal integer; throws
// naming the file, line and `what`.
inline int64_t parseCount(const LineReader& in, const Field& field, const char* what)
{
    int64_t value;
    if (!parseDigits(field, value)) notACount(in, field, what);
    return value;
}

// "00" to "99", for writing numbers two digits at a time, and 10^0 to 10^19.
extern const char DIGIT_PAIRS[201];
extern const uint64_t POWERS_OF_10[20];

// Writes the decimal digits of `v` at `p`; gives the end.  The output files
// hold one line per read or change point, where printf's cost shows.
inline char* putInt(char* p, int64_t v)
{
    uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    if (v < 0) *p++ = '-';
    // The digit count from the bit length, corrected by one comparison.
    int log10 = ((64 - __builtin_clzll(u | 1)) * 1233) >> 12;
    char* end = p + log10 - ((u | 1) < POWERS_OF_10[log10]) + 1;
    char* q = end;
    for (; u >= 100; u /= 100) {
        q -= 2;
        std::memcpy(q, DIGIT_PAIRS + 2 * (u % 100), 2);
    }
    if (u >= 10) std::memcpy(q - 2, DIGIT_PAIRS + 2 * u, 2);
    else q[-1] = static_cast<char>('0' + u);
    return end;
}

// Lines gathered here and handed to the stream in large pieces: a stdio call
// per line costs more than forming the line.  Flushed when destroyed.
class LineBuffer {
public:
    static constexpr size_t MAX_LINE = 128;  // the most one line may take

    explicit LineBuffer(FILE* out);
    ~LineBuffer() { flush(); }
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    // Room for one line of at most MAX_LINE bytes; `wrote` takes its end.
    char* room()
    {
        if (used_ > SIZE - MAX_LINE) flush();
        return buf_.get() + used_;
    }
    void wrote(char* end) { used_ = static_cast<size_t>(end - buf_.get()); }
    void flush();

private:
    static constexpr size_t SIZE = 1 << 16;
    FILE* out_;
    std::unique_ptr<char[]> buf_;
    size_t used_ = 0;
};

// "name <tab> a <tab> b" and a newline.
void putLine(LineBuffer& out, const std::string& name, int64_t a, int64_t b);

#endif
