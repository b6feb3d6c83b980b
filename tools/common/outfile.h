// A file of the run directory, written through a large buffer; close()
// reports a failed write (a full disk) naming the file.  With `append` it is
// opened to add to what it holds.
#ifndef BRENVIK_PREP_OUTFILE_H
#define BRENVIK_PREP_OUTFILE_H

#include <cstdio>
#include <memory>
#include <string>

class OutFile {
public:
    explicit OutFile(const std::string& path, size_t buffer = 1 << 20, bool append = false);
    ~OutFile();
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
    FILE* get() const { return f_; }
    void close();

private:
    std::string path_;
    std::unique_ptr<char[]> buffer_;  // stdio makes a page-sized one when given none
    FILE* f_;
};

#endif
