/*
 * Gives an opened file its own decompression threads, or none when the share is 0.
 */
#include "decode_pool.h"

#include <string>

#include "failure.h"

void DecodePool::attach(htsFile* fp, const char* path) const
{
    if (per_file_ == 0) return;
    if (hts_set_threads(fp, per_file_) != 0) throw PrepError(std::string(path) + ": cannot decompress with threads");
}
