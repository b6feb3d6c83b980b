// Small input files for the preparation tests, made in a temporary directory.
#ifndef BRENVIK_PREP_TEST_FIXTURES_H
#define BRENVIK_PREP_TEST_FIXTURES_H

#include <string>

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

void writeText(const std::string& path, const std::string& content);
void writeGzip(const std::string& path, const std::string& content);  // plain gzip, as most BED downloads
std::string readText(const std::string& path);

// A SAM text (header lines and records) written with htslib's mode: "w" SAM,
// "wb" BAM, "wc" CRAM (its sequences stored without a reference).
void writeAlignments(const std::string& path, const std::string& sam, const char* mode);

#endif
