/*
 * Opens, buffers and closes one output file, turning a failure to open it, or one found in
 * close(), into an exception that names the path.
 */
#include "outfile.h"

#include <cerrno>
#include <cstring>

#include "failure.h"

OutFile::OutFile(const std::string& path, size_t buffer, bool append)
    : path_(path), buffer_(new char[buffer]), f_(std::fopen(path.c_str(), append ? "a" : "w"))
{
    if (f_ == nullptr) throw PrepError("cannot create " + path + ": " + std::strerror(errno));
    std::setvbuf(f_, buffer_.get(), _IOFBF, buffer);
}

OutFile::~OutFile()
{
    if (f_ != nullptr) std::fclose(f_);
}

void OutFile::close()
{
    // Read before fclose, which need not report a write that failed earlier.
    bool failed = std::ferror(f_) != 0;
    failed = std::fclose(f_) != 0 || failed;
    // Keeps the destructor from closing it twice.
    f_ = nullptr;
    if (failed) throw PrepError("cannot write " + path_ + ": " + std::strerror(errno));
}
