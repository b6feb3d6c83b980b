#include "contigfiles.h"

ContigFiles::ContigFiles(std::vector<std::string> paths, size_t max_open)
    : paths_(std::move(paths)), created_(paths_.size(), 0), max_open_(max_open < 1 ? 1 : max_open)
{
}

void ContigFiles::closeOne(Open& open)
{
    open.lines->flush();
    open.file->close();
}

LineBuffer& ContigFiles::switchTo(size_t contig)
{
    Open* found = nullptr;
    for (Open& o : open_)
        if (o.contig == contig) found = &o;
    if (found == nullptr) {
        if (open_.size() == max_open_) {  // close the one least recently switched to
            Open* oldest = &open_[0];
            for (Open& o : open_)
                if (o.used < oldest->used) oldest = &o;
            closeOne(*oldest);
            *oldest = std::move(open_.back());
            open_.pop_back();
        }
        auto file = std::make_unique<OutFile>(paths_[contig], 1 << 16, created_[contig] != 0);
        auto lines = std::make_unique<LineBuffer>(file->get());
        created_[contig] = 1;
        open_.push_back(Open{contig, 0, std::move(file), std::move(lines)});
        found = &open_.back();
    }
    found->used = ++clock_;
    current_ = contig;
    current_lines_ = found->lines.get();
    return *current_lines_;
}

void ContigFiles::close()
{
    current_ = SIZE_MAX;
    current_lines_ = nullptr;
    for (Open& o : open_) closeOne(o);
    open_.clear();
    for (size_t c = 0; c < paths_.size(); c++)
        if (!created_[c]) {
            OutFile empty(paths_[c], 1 << 12);
            empty.close();
            created_[c] = 1;
        }
}
