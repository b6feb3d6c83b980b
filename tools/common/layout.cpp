/*
 * Finds what in a run directory does not fit the layout. Each top-level entry is matched by name
 * and kind against the layout's tables, and a folder known there is searched one level down for
 * entries that are not regular files with its suffix.
 */
#include "layout.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// symlink_status does not follow links, so a symlink is neither file nor folder here and gets
// reported even under a layout name.
bool isEntry(const fs::directory_entry& entry, bool folder)
{
    std::error_code ec;
    fs::file_status status = entry.symlink_status(ec);
    return folder ? fs::is_directory(status) : fs::is_regular_file(status);
}

// Strictly longer: a file called just ".txt" has no stem and does not match.
bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::vector<std::string> unwrittenEntries(const std::string& dir)
{
    std::vector<std::string> extra;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        bool ours = false;
        for (const char* file : layout::TOP_FILES) ours = ours || (name == file && isEntry(*it, false));
        for (const layout::ContigFolder& folder : layout::CONTIG_FOLDERS) {
            if (name != folder.name || !isEntry(*it, true)) continue;
            ours = true;
            std::error_code inner;
            for (fs::directory_iterator f(it->path(), inner), fend; !inner && f != fend; f.increment(inner))
                if (!isEntry(*f, false) || !endsWith(f->path().filename().string(), folder.suffix))
                    extra.push_back(name + "/" + f->path().filename().string() + (isEntry(*f, true) ? "/" : ""));
        }
        if (!ours) extra.push_back(name + (isEntry(*it, true) ? "/" : ""));
    }
    std::sort(extra.begin(), extra.end());
    return extra;
}

