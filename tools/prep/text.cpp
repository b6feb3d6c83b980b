#include "text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "failure.h"

htsFile* openHts(const std::string& path)
{
    errno = 0;
    htsFile* fp = hts_open(path.c_str(), "r");
    if (fp == nullptr)
        throw PrepError("cannot open " + path + ": " + (errno != 0 ? std::strerror(errno) : "unknown format"));
    return fp;
}

LineReader::LineReader(const std::string& path) : path_(path), fp_(openHts(path)) {}

LineReader::~LineReader()
{
    ks_free(&line_);
    ks_free(&ahead_);
    hts_close(fp_);
}

bool LineReader::next()
{
    // A cut gzip stream hands out its last, partial line before it reports
    // the error, so reading runs one line ahead: the error comes first.
    if (!started_) {
        state_ = hts_getline(fp_, '\n', &ahead_);
        started_ = true;
    }
    if (state_ == -1) return false;
    if (state_ >= 0) {
        std::swap(line_, ahead_);
        state_ = hts_getline(fp_, '\n', &ahead_);
    }
    if (state_ < -1)
        throw PrepError(path_ + ": read error after line " + std::to_string(number_) + " (truncated or corrupt file?)");
    number_++;
    return true;
}

bool LineReader::skippable() const
{
    const char* s = line_.s;
    size_t i = 0;
    while (i < line_.l && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) i++;
    if (i == line_.l || s[i] == '#') return true;
    return std::strncmp(s + i, "track", 5) == 0 || std::strncmp(s + i, "browser", 7) == 0;
}

std::string LineReader::where() const { return path_ + " line " + std::to_string(number_); }

void splitFields(const kstring_t& line, std::vector<Field>& fields)
{
    fields.clear();
    const char* s = line.s;
    size_t n = line.l, i = 0;
    while (i < n) {
        while (i < n && (s[i] == '\t' || s[i] == ' ' || s[i] == '\r')) i++;
        size_t begin = i;
        while (i < n && s[i] != '\t' && s[i] != ' ' && s[i] != '\r') i++;
        if (i > begin) fields.push_back(Field{s + begin, i - begin});
    }
}

int64_t parseCount(const LineReader& in, const Field& field, const char* what)
{
    int64_t value = 0;
    bool ok = field.size > 0 && field.size <= 18;  // 18 digits cannot overflow
    for (size_t i = 0; ok && i < field.size; i++) {
        char c = field.data[i];
        ok = c >= '0' && c <= '9';
        value = value * 10 + (c - '0');
    }
    if (!ok) throw PrepError(in.where() + ": " + what + " is not a whole number: '" + field.str() + "'");
    return value;
}

void putLine(FILE* out, const std::string& name, int64_t a, int64_t b)
{
    char line[96];
    size_t n = std::min<size_t>(name.size(), 48);
    std::memcpy(line, name.data(), n);
    char* p = line + n;
    *p++ = '\t';
    p = putInt(p, a);
    *p++ = '\t';
    p = putInt(p, b);
    *p++ = '\n';
    fwrite_unlocked(line, 1, static_cast<size_t>(p - line), out);
}
