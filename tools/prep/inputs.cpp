/*
 * Opens and closes alignment inputs so that a stream, such as standard input or a pipe, can be
 * opened more than once before its single reading. A stream's handle and header are kept in a
 * shared table under one mutex: opening the path again gives the same handle, until a close with
 * read_through set ends it and bars the path. Regular files skip the table.
 */
#include "inputs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "failure.h"

namespace {

struct Stream {
    std::string path;
    // Owned here and freed by the final close; null until first read.
    sam_hdr_t* header = nullptr;
};

std::mutex streams_mutex;
std::map<htsFile*, Stream> open_streams;
std::set<std::string> read_streams;  // whose reading has ended

bool isStream(const std::string& path)
{
    struct stat s;
    if (path == "-") return true;  // htslib's name for standard input
    // A path that stat cannot find is no stream, so hts_open reports the error.
    return stat(path.c_str(), &s) == 0 && !S_ISREG(s.st_mode) && !S_ISDIR(s.st_mode);
}

}  // namespace

htsFile* openInput(const std::string& path)
{
    bool stream = isStream(path);
    // Held through hts_open, so two threads cannot both open one stream.
    std::lock_guard<std::mutex> lock(streams_mutex);
    if (stream) {
        for (const auto& [fp, s] : open_streams)
            if (s.path == path) return fp;
        if (read_streams.count(path) != 0)
            throw PrepError(path + ": a stream can be read only once (it is given twice, or read again); "
                            "save it to a file first");
    }
    // Cleared so that an older error is not reported as this one's.
    errno = 0;
    htsFile* fp = hts_open(path.c_str(), "r");
    if (fp == nullptr) {
        // htslib's word for data of no format it knows is "Exec format error".
        if (errno == ENOEXEC) throw PrepError(path + ": binary data of no format read here (BED, SAM, BAM or CRAM)");
        throw PrepError("cannot open " + path + ": " + (errno != 0 ? std::strerror(errno) : "unknown format"));
    }
    if (stream) open_streams[fp] = Stream{path};
    return fp;
}

void closeInput(htsFile* fp, bool read_through)
{
    {
        std::lock_guard<std::mutex> lock(streams_mutex);
        auto s = open_streams.find(fp);
        if (s != open_streams.end()) {
            // The handle stays open for the next openInput of this path.
            if (!read_through) return;
            sam_hdr_destroy(s->second.header);
            read_streams.insert(s->second.path);
            open_streams.erase(s);
        }
    }
    hts_close(fp);
}

sam_hdr_t* readInputHeader(htsFile* fp)
{
    std::lock_guard<std::mutex> lock(streams_mutex);
    auto s = open_streams.find(fp);
    if (s == open_streams.end()) return sam_hdr_read(fp);
    if (s->second.header == nullptr) s->second.header = sam_hdr_read(fp);
    // A copy, so the caller owns its header for streams and files alike.
    return s->second.header == nullptr ? nullptr : sam_hdr_dup(s->second.header);
}
