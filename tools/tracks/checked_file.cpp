/*
 * Buffers appended bytes and hands them to the descriptor in large pieces. append() flushes once
 * BUFFER is reached, while overwrite() and close() flush whatever is left. A failed call goes to
 * fail(), which throws with the text of errno, so errno must still be the failed call's when it
 * gets there.
 */
#include "checked_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tracks.h"

namespace {

constexpr size_t BUFFER = 1 << 20;  // bytes gathered before each write

}  // namespace

CheckedFile::CheckedFile(const std::string& path) : path_(path)
{
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) fail("cannot be created");
    pending_.reserve(BUFFER);
}

CheckedFile::~CheckedFile()
{
    if (fd_ >= 0) ::close(fd_);
}

void CheckedFile::fail(const char* doing) const
{
    throw TrackError("track " + path_ + ": " + doing + ": " + std::strerror(errno));
}

void CheckedFile::append(const std::string& bytes)
{
    pending_ += bytes;
    if (pending_.size() >= BUFFER) flush();
}

void CheckedFile::flush()
{
    const char* at = pending_.data();
    size_t left = pending_.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so EIO is put there for fail() to name.
            if (n == 0) errno = EIO;
            fail("cannot be written");
        }
        at += n;
        left -= static_cast<size_t>(n);
        written_ += static_cast<uint64_t>(n);
    }
    pending_.clear();
}

void CheckedFile::overwrite(uint64_t offset, const std::string& bytes)
{
    // The bytes to replace may still be in pending_.
    flush();
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            fail("cannot be written");
        }
        done += static_cast<size_t>(n);
    }
}

void CheckedFile::close()
{
    flush();
    int fd = fd_;
    // Cleared first, so the destructor does not close the descriptor again if fail() throws.
    fd_ = -1;
    if (::close(fd) != 0) fail("cannot be written completely");
}
