/*
 * Collects text written to a FILE* in memory and later hands it to Progress line by line as
 * warnings.
 */
#include "held_warnings.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "failure.h"

HeldWarnings::HeldWarnings() : f_(open_memstream(&text_, &size_))
{
    if (f_ == nullptr) throw CallError("cannot hold the preparation's warnings");
}

HeldWarnings::~HeldWarnings()
{
    if (f_ != nullptr) std::fclose(f_);
    // The buffer of open_memstream belongs to the caller and may be freed only after the stream is
    // closed.
    std::free(text_);
}

void HeldWarnings::passOn(Progress& progress)
{
    if (f_ == nullptr) return;
    // Closing brings text_ and size_ up to date; the null pointer keeps the destructor from
    // closing again.
    std::fclose(f_);
    f_ = nullptr;
    static const std::string PREFIX = "brenvik-prep: warning: ";
    const std::string all(text_ != nullptr ? text_ : "", size_);
    for (size_t at = 0; at < all.size();) {
        // A last line without a line end runs to the end of the text.
        const size_t end = std::min(all.find('\n', at), all.size());
        std::string line = all.substr(at, end - at);
        if (line.compare(0, PREFIX.size(), PREFIX) == 0) line.erase(0, PREFIX.size());
        if (!line.empty()) progress.warning(line);
        at = end + 1;
    }
}
