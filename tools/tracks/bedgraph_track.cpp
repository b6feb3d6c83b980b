// Gzipped bedGraph: one line per run, values in the shortest text that reads
// back as the same float, after a track line that tells browsers the type.
#include "track_base.h"

#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdio>

namespace {

constexpr size_t FLUSH_AT = 1 << 16;  // bytes of text gathered before each gzwrite

class BedGraphTrack final : public TrackBase {
public:
    BedGraphTrack(const std::string& path, const std::vector<TrackContig>& contigs) : TrackBase(path, contigs)
    {
        file_ = gzopen(path_.c_str(), "wb1");  // a quarter of the time of the default level, 15 % larger
        if (file_ == nullptr) fail(std::string("cannot be created: ") + std::strerror(errno));
        gzbuffer(file_, 1 << 17);
        text_ = "track type=bedGraph\n";
    }

    ~BedGraphTrack() override
    {
        if (file_ == nullptr) return;
        gzclose(file_);
        std::remove(path_.c_str());
    }

private:
    void write(size_t index, const std::vector<TrackRun>& runs) override
    {
        const std::string& name = contigs_[index].name;
        for (const TrackRun& run : runs) {
            text_ += name;
            appendField(run.start);
            appendField(run.end);
            appendField(run.value);
            text_ += '\n';
            if (text_.size() >= FLUSH_AT) flush();
        }
    }

    template <typename T> void appendField(T value)
    {
        char digits[32];
        auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        text_ += '\t';
        text_.append(digits, end);
    }

    void flush()
    {
        if (!text_.empty() && gzwrite(file_, text_.data(), static_cast<unsigned>(text_.size())) == 0) {
            int code = 0;
            const char* cause = gzerror(file_, &code);
            fail(std::string("cannot be written: ") + (code == Z_ERRNO ? std::strerror(errno) : cause));
        }
        text_.clear();
    }

    void finish() override
    {
        flush();
        int status = gzclose(file_);
        file_ = nullptr;
        if (status != Z_OK) {
            const std::string cause = status == Z_ERRNO ? std::strerror(errno) : "zlib could not finish it";
            std::remove(path_.c_str());
            fail("cannot be written: " + cause);
        }
    }

    gzFile file_ = nullptr;
    std::string text_;
};

}  // namespace

std::unique_ptr<TrackWriter> openBedGraphGz(const std::string& path, const std::vector<TrackContig>& contigs)
{
    return std::make_unique<BedGraphTrack>(path, contigs);
}
