// The run's messages: every line gets a "[YYYY-MM-DD HH:MM:SS] " stamp and
// goes to standard error and to the log file.  stream() is a FILE* of the
// same kind, so the preparation's own messages land in the same place.
#ifndef BRENVIK_CALL_PROGRESS_H
#define BRENVIK_CALL_PROGRESS_H

#include <cstdio>
#include <string>

class Progress {
public:
    Progress();
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void logTo(FILE* file) { file_ = file; }  // nullptr: standard error only
    void line(const std::string& text);
    void warning(const std::string& text);
    int warnings() const { return warnings_; }
    int logError() const { return log_error_; }  // errno of the first line the log file did not take; 0: none
    FILE* stream() { return stream_; }

private:
    static ssize_t write(void* self, const char* data, size_t size);
    void emit(const std::string& text);

    FILE* file_ = nullptr;
    FILE* stream_;
    std::string pending_;
    int warnings_ = 0;
    int log_error_ = 0;
};

#endif
