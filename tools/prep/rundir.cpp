#include "rundir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "failure.h"
#include "layout.h"

namespace fs = std::filesystem;

namespace {

std::string trimmed(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string makeTemp(const std::string& pattern)
{
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        throw PrepError("cannot create a directory beside " + pattern + ": " + std::strerror(errno));
    return name.data();
}

// Only a directory whose manifest starts with our magic line, of any version,
// is ours to replace; a user's directory that merely holds a file of that
// name is not.
std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    return first;
}

void checkReplaceable(const std::string& target)
{
    std::error_code ec;
    fs::file_status status = fs::symlink_status(target, ec);
    if (!fs::exists(status)) return;
    if (!fs::is_directory(status)) throw PrepError(target + " exists and is not a directory");
    if (fs::is_empty(target, ec)) return;
    std::string first = firstLine(layout::file(target, layout::MANIFEST));
    if (layout::isOurs(first)) return;
    // Directories of the first layout carried no mark: they may be a user's.
    std::string earlier = first.rfind("version\t", 0) == 0 ? " (if an earlier brenvik-prep made it, remove it first)" : "";
    throw PrepError(target + " exists and is not a run directory (its " + layout::MANIFEST + " does not start with '" +
                    layout::MAGIC + "'); not replacing it" + earlier);
}

}  // namespace

RunDir::RunDir(const std::string& target) : target_(trimmed(target))
{
    if (target_.empty()) throw PrepError("--outdir must not be empty");
    checkReplaceable(target_);
    fs::path parent = fs::path(target_).parent_path();
    std::error_code ec;
    if (!parent.empty() && !fs::create_directories(parent, ec) && ec)
        throw PrepError("cannot create " + parent.string() + ": " + ec.message());
    temp_ = makeTemp(target_ + ".tmp-XXXXXX");
}

RunDir::~RunDir()
{
    if (committed_) return;
    std::error_code ec;
    fs::remove_all(temp_, ec);
}

void RunDir::commit()
{
    checkReplaceable(target_);
    std::string old;
    if (fs::exists(fs::symlink_status(target_))) {
        old = makeTemp(target_ + ".old-XXXXXX");  // an empty directory that rename may replace
        if (std::rename(target_.c_str(), old.c_str()) != 0)
            throw PrepError("cannot move the earlier " + target_ + " aside: " + std::strerror(errno));
    }
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        int e = errno;
        if (!old.empty()) std::rename(old.c_str(), target_.c_str());
        throw PrepError("cannot rename " + temp_ + " to " + target_ + ": " + std::strerror(e));
    }
    committed_ = true;
    std::error_code ec;
    if (!old.empty()) fs::remove_all(old, ec);
}
