// Line-by-line reading of plain or gzipped text files, with the line number
// kept for error messages, and the field helpers the BED and sizes readers share.
#ifndef BRENVIK_PREP_TEXT_H
#define BRENVIK_PREP_TEXT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <htslib/hts.h>
#include <htslib/kstring.h>

class LineReader {
public:
    explicit LineReader(const std::string& path);  // throws when the file cannot be opened
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool next();  // false at the end; throws on a read error (a truncated gzip file)
    const kstring_t& line() const { return line_; }
    // Blank lines, comments and the track and browser lines of BED files.
    bool skippable() const;
    std::string where() const;  // "FILE line N"
    const std::string& path() const { return path_; }

private:
    std::string path_;
    htsFile* fp_ = nullptr;
    kstring_t line_ = KS_INITIALIZE, ahead_ = KS_INITIALIZE;
    bool started_ = false;
    int state_ = -1;  // of the line read ahead: its length, -1 at the end, below -1 on error
    int64_t number_ = 0;
};

struct Field {
    const char* data;
    size_t size;
    std::string str() const { return std::string(data, size); }
};

// Splits at runs of tabs and spaces (and a carriage return), reusing `fields`.
void splitFields(const kstring_t& line, std::vector<Field>& fields);

// A non-negative decimal integer; throws naming the file, line and `what`.
int64_t parseCount(const LineReader& in, const Field& field, const char* what);

// Writes the decimal digits of `v` at `p`; gives the end.  The output files
// hold one line per read or change point, where printf's cost shows.
inline char* putInt(char* p, int64_t v)
{
    char digits[20];
    int n = 0;
    uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0) *p++ = '-';
    while (n > 0) *p++ = digits[--n];
    return p;
}

// "name <tab> a <tab> b" and a newline, through the stream's buffer.
void putLine(FILE* out, const std::string& name, int64_t a, int64_t b);

// The file could be opened as htslib's input; throws naming it otherwise.
htsFile* openHts(const std::string& path);

#endif
