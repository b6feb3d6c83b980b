// bigWig through libBigWig.  Its close reports no error, so the finished file
// is opened again and must read as a bigWig before close() returns.
#include "track_base.h"

#include <bigWig.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

constexpr int32_t ZOOM_LEVELS = 10;       // the library's own default, as browsers expect
constexpr size_t APPEND_BATCH = 1 << 16;  // runs copied into the library per call

void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { bwInit(1 << 17); });  // sets the read buffer; local files need no more
}

class BigWigTrack final : public TrackBase {
public:
    BigWigTrack(const std::string& path, const std::vector<TrackContig>& contigs) : TrackBase(path, contigs)
    {
        initLibrary();
        try {
            start();
        } catch (...) {
            abandon();
            throw;
        }
    }

    ~BigWigTrack() override { abandon(); }

private:
    void start()
    {
        // The library itself crashes on a path it cannot open for writing.
        FILE* probe = std::fopen(path_.c_str(), "wb");
        if (probe == nullptr) fail("cannot be created");
        std::fclose(probe);
        file_ = bwOpen(path_.c_str(), nullptr, "w");
        if (file_ == nullptr) fail("cannot be created");
        std::vector<const char*> names;
        std::vector<uint32_t> lengths;
        for (const TrackContig& c : contigs_) {
            names.push_back(c.name.c_str());
            lengths.push_back(static_cast<uint32_t>(c.length));
        }
        if (bwCreateHdr(file_, ZOOM_LEVELS) != 0) fail("cannot start its header");
        file_->cl = bwCreateChromList(names.data(), lengths.data(), static_cast<int64_t>(names.size()));
        if (file_->cl == nullptr || bwWriteHdr(file_) != 0) fail("cannot write its header");
    }

    // An unfinished file is removed, so nothing that looks like a track stays.
    void abandon()
    {
        if (file_ == nullptr) return;
        bwClose(file_);
        file_ = nullptr;
        std::remove(path_.c_str());
    }

    void write(size_t index, const std::vector<TrackRun>& runs) override
    {
        const char* name = contigs_[index].name.c_str();
        const float first = runs[0].value;
        if (bwAddIntervals(file_, &name, &runs[0].start, &runs[0].end, &first, 1) != 0)
            fail("cannot write the runs of " + contigs_[index].name);
        for (size_t from = 1; from < runs.size(); from += APPEND_BATCH) {
            size_t n = std::min(APPEND_BATCH, runs.size() - from);
            starts_.resize(n), ends_.resize(n), values_.resize(n);
            for (size_t i = 0; i < n; i++) {
                starts_[i] = runs[from + i].start;
                ends_[i] = runs[from + i].end;
                values_[i] = runs[from + i].value;
            }
            if (bwAppendIntervals(file_, starts_.data(), ends_.data(), values_.data(), static_cast<uint32_t>(n)) != 0)
                fail("cannot write the runs of " + contigs_[index].name);
        }
    }

    void finish() override
    {
        bwClose(file_);
        file_ = nullptr;
        bigWigFile_t* check = bwOpen(path_.c_str(), nullptr, "r");
        if (check == nullptr) {
            std::remove(path_.c_str());
            fail("could not be written completely (is the disk full?)");
        }
        bwClose(check);
    }

    bigWigFile_t* file_ = nullptr;
    std::vector<uint32_t> starts_, ends_;
    std::vector<float> values_;
};

}  // namespace

std::unique_ptr<TrackWriter> openBigWig(const std::string& path, const std::vector<TrackContig>& contigs)
{
    return std::make_unique<BigWigTrack>(path, contigs);
}
