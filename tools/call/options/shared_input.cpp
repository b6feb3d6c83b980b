/*
 * Compares device and inode numbers from stat, which follows links, so two spellings of one file
 * match.
 */
#include "shared_input.h"

#include <sys/stat.h>

#include "failure.h"

std::string sharedInput(const std::vector<std::string>& chip, const std::vector<std::string>& control)
{
    for (const std::string& c : control) {
        struct stat seen;
        if (::stat(c.c_str(), &seen) != 0) continue;  // the reader names what is missing
        for (const std::string& t : chip) {
            struct stat s;
            // A ChIP path that cannot be examined counts as no match. The device is compared too,
            // because inode numbers repeat across file systems.
            if (::stat(t.c_str(), &s) != 0 || s.st_dev != seen.st_dev || s.st_ino != seen.st_ino) continue;
            if (!S_ISREG(s.st_mode))
                throw CallError(t + " is given as both ChIP and control, and a pipe can be read only once");
            return t;
        }
    }
    return "";
}
