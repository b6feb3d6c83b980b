// A file written through its descriptor with every write checked, so a full
// disk or a failing device ends in an error naming the file and the cause
// rather than a cut file that looks whole.
#ifndef BRENVIK_CHECKED_FILE_H
#define BRENVIK_CHECKED_FILE_H

#include <cstdint>
#include <string>

class CheckedFile {
public:
    // Creates or truncates PATH; throws TrackError naming it.
    explicit CheckedFile(const std::string& path);
    ~CheckedFile();  // closes without checking: only for a file being abandoned
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;

    void append(const std::string& bytes);
    uint64_t size() const { return written_ + pending_.size(); }  // bytes appended so far
    // Overwrites bytes already appended, at OFFSET.
    void overwrite(uint64_t offset, const std::string& bytes);
    // Writes what is buffered and closes; throws on any failure.
    void close();

private:
    void flush();
    [[noreturn]] void fail(const char* doing) const;

    std::string path_;
    int fd_ = -1;
    uint64_t written_ = 0;
    std::string pending_;
};

#endif
