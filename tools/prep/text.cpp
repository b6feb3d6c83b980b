#include "text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <htslib/hfile.h>

#include "failure.h"
#include "inputs.h"

LineReader::LineReader(const std::string& path) : path_(path), fp_(openInput(path))
{
    enum htsCompression c = hts_get_format(fp_)->compression;
    if (c != no_compression && c != gzip && c != bgzf) {
        closeInput(fp_, true);
        throw PrepError(path_ + ": cannot be read as text (plain, gzip or bgzip)");
    }
    bgzf_ = c == bgzf;
    capacity_ = 1 << 18;
    buf_.reset(new char[capacity_ + PADDING]());
    if (c != no_compression) blocks_ = std::make_unique<ReadAhead>(fp_->fp.bgzf, c == gzip);
}

LineReader::~LineReader()
{
    blocks_.reset();  // the thread is done with the file
    closeInput(fp_, true);
}

bool LineReader::next()
{
    // A cut gzip stream hands out its last, partial line before it reports
    // the error, so reading runs one line ahead: the error comes first.
    if (!started_) {
        state_ = cut(ahead_);
        started_ = true;
    }
    if (state_ == END) return false;
    if (state_ == LINE) {
        line_ = ahead_;
        state_ = cut(ahead_);
    }
    if (state_ == FAILED) {
        std::string after = " after line " + std::to_string(number_);
        if (failure_ == CUT_AT_BLOCK) throw PrepError(path_ + ": truncated: the BGZF end-of-file marker is missing" + after);
        if (failure_ == BINARY) throw PrepError(path_ + ": binary data (a NUL byte)" + after + ", not text");
        throw PrepError(path_ + ": read error" + after + " (truncated or corrupt file?)");
    }
    if (number_ == 0 && std::string_view(buf_.get() + line_.begin, line_.size).substr(0, 3) == UTF8_BOM) {
        line_.begin += 3;  // a byte-order mark some editors write, not part of the text
        line_.size -= 3;
    }
    number_++;
    return true;
}

LineReader::Got LineReader::cut(Cut& line)
{
    size_t searched = 0;  // bytes after scan_ known to hold no newline
    for (;;) {
        const char* from = buf_.get() + scan_;
        const void* nl = std::memchr(from + searched, '\n', end_ - scan_ - searched);
        if (nl != nullptr) {
            line = Cut{scan_, static_cast<size_t>(static_cast<const char*>(nl) - from)};
            scan_ += line.size + 1;
            break;
        }
        searched = end_ - scan_;
        // A failed read is tried again on the next line, as htslib's own
        // line reader does: a cut BGZF file then ends, a cut gzip one fails.
        Got got = END;
        if (!ended_) {
            ssize_t n = fill();
            if (n > 0) continue;
            ended_ = n == 0;
            got = n == 0 ? END : FAILED;
        }
        // The last line may lack its newline; a read error ends it early.
        if (end_ == scan_) return got;
        line = Cut{scan_, end_ - scan_};
        scan_ = end_;
        break;
    }
    if (line.size > 0 && buf_[line.begin + line.size - 1] == '\r') line.size--;
    return LINE;
}

ssize_t LineReader::fill()
{
    if (failure_ != READ_ERROR) return -1;  // no retry past what cannot be text
    constexpr size_t MIN_ROOM = 1 << 16;
    if (capacity_ - end_ < MIN_ROOM) {
        // Only the current line and the one being cut are still needed.
        size_t keep = line_.begin;
        std::memmove(buf_.get(), buf_.get() + keep, end_ - keep);
        line_.begin -= keep;
        scan_ -= keep;
        end_ -= keep;
        if (capacity_ - end_ < MIN_ROOM) {  // a very long line
            std::unique_ptr<char[]> bigger(new char[capacity_ * 2 + PADDING]());
            std::memcpy(bigger.get(), buf_.get(), end_);
            buf_ = std::move(bigger);
            capacity_ *= 2;
        }
    }
    char* to = buf_.get() + end_;
    size_t room = capacity_ - end_;
    ssize_t n;
    if (blocks_ != nullptr) {
        // Blocks come in the order htslib's own line reader takes them, and a
        // failed read is tried again only when more text is wanted.
        if (block_left_ == 0 && !blocks_->next(block_, block_left_)) return -1;
        if (block_left_ == 0) {  // the end; a BGZF file cut between blocks decodes cleanly up to it
            if (bgzf_ && !fp_->fp.bgzf->last_block_eof) {
                failure_ = CUT_AT_BLOCK;
                return -1;
            }
            return 0;
        }
        n = static_cast<ssize_t>(std::min(room, block_left_));
        std::memcpy(to, block_, static_cast<size_t>(n));
        block_ += n;
        block_left_ -= static_cast<size_t>(n);
    } else {
        n = hread(fp_->fp.hfile, to, room);
    }
    if (n > 0 && std::memchr(to, '\0', static_cast<size_t>(n)) != nullptr) {
        failure_ = BINARY;
        return -1;
    }
    if (n > 0) end_ += static_cast<size_t>(n);
    return n;
}

bool LineReader::skippable() const
{
    std::string_view s = line();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) i++;
    if (i == s.size() || s[i] == '#') return true;
    s.remove_prefix(i);
    return s.substr(0, 5) == "track" || s.substr(0, 7) == "browser";
}

std::string LineReader::where() const { return path_ + " line " + std::to_string(number_); }

void notACount(const LineReader& in, const Field& field, const char* what)
{
    throw PrepError(in.where() + ": " + what + " is not a whole number: '" + field.str() + "'");
}

const char DIGIT_PAIRS[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

const uint64_t POWERS_OF_10[20] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
                                   100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL,
                                   1000000000000ULL, 10000000000000ULL, 100000000000000ULL,
                                   1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL,
                                   1000000000000000000ULL, 10000000000000000000ULL};

LineBuffer::LineBuffer(FILE* out) : out_(out), buf_(new char[SIZE]) {}

void LineBuffer::flush()
{
    if (used_ > 0) fwrite_unlocked(buf_.get(), 1, used_, out_);
    used_ = 0;
}

void putLine(LineBuffer& out, const std::string& name, int64_t a, int64_t b)
{
    char* line = out.room();
    size_t n = std::min<size_t>(name.size(), 48);
    std::memcpy(line, name.data(), n);
    char* p = line + n;
    *p++ = '\t';
    p = putInt(p, a);
    *p++ = '\t';
    p = putInt(p, b);
    *p++ = '\n';
    out.wrote(p);
}
