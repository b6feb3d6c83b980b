/*
 * Stamps messages and sends them to standard error and, if set, a log file. Text reaches emit
 * either directly through line, or through the custom stream, whose write callback gathers pieces
 * in pending_ until a line is complete.
 */
#include "progress.h"

#include <cerrno>
#include <ctime>

#include "test_hold.h"

Progress::Progress()
{
    // The object's own address is the stream's cookie, so it must stay where it is while the
    // stream is open.
    cookie_io_functions_t io = {nullptr, &Progress::write, nullptr, nullptr};
    stream_ = fopencookie(this, "w", io);
    if (stream_ != nullptr) setvbuf(stream_, nullptr, _IOLBF, 0);
}

Progress::~Progress()
{
    if (stream_ != nullptr) std::fclose(stream_);
}

ssize_t Progress::write(void* self, const char* data, size_t size)
{
    Progress* p = static_cast<Progress*>(self);
    p->pending_.append(data, size);
    size_t newline;
    while ((newline = p->pending_.find('\n')) != std::string::npos) {
        p->emit(p->pending_.substr(0, newline));
        p->pending_.erase(0, newline + 1);
    }
    // Claims every byte, as an unfinished line is kept in pending_ for the next call.
    return static_cast<ssize_t>(size);
}

void Progress::emit(const std::string& text)
{
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "[%Y-%m-%d %H:%M:%S] ", &local);
    std::fprintf(stderr, "%s%s\n", stamp, text.c_str());
    // Kept from the failure itself: by the time the run looks, errno says something else.
    if (file_ != nullptr && (std::fprintf(file_, "%s%s\n", stamp, text.c_str()) < 0 || std::fflush(file_) != 0) &&
        log_error_ == 0)
        log_error_ = errno;
    holdIfAsked(text);
}

void Progress::line(const std::string& text)
{
    // Lines already printed to the stream come out before this one.
    if (stream_ != nullptr) std::fflush(stream_);
    emit(text);
}

void Progress::warning(const std::string& text)
{
    warnings_++;
    line("warning: " + text);
}
