// A whole chromosome pass on arbitrary inputs: the bytes are cut at the
// record separator 0x1e into the mappability file, the sample reads, the
// control reads and the signal track of chr1 (missing parts are empty), and
// the pipeline runs on them through simulation, threshold choice, region
// assembly, scoring and the final report, writing to /dev/null.  Unsorted,
// overlapping and out-of-range records must never take it out of bounds.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "fuzz_input.h"
#include "pipeline.h"

namespace {

std::string dir;
std::string map_path, sample_prefix, control_prefix, signal_prefix;
char txt[] = ".txt", sgr[] = ".sgr", dev_null[] = "/dev/null";

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "w");
    if (f == NULL || fwrite(data, 1, size, f) != size || fclose(f) != 0) abort();
}

} // namespace

// The two cache bounds are the same for every run, yet finding them costs
// more than a small run itself; the link sends the pipeline's calls here
// (--wrap) so that they are computed once per process.
extern "C" int __real_getMaxFact(void);
extern "C" int __real_getMaxExp(void);
extern "C" int __wrap_getMaxFact(void)
{
    static const int bound = __real_getMaxFact();
    return bound;
}
extern "C" int __wrap_getMaxExp(void)
{
    static const int bound = __real_getMaxExp();
    return bound;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceStandardOutput();
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp != NULL ? tmp : "/tmp") + "/brenvik-fuzz-pipeline-XXXXXX";
    if (mkdtemp(&tmpl[0]) == NULL) abort();
    dir = tmpl;
    map_path = dir + "/map.txt";
    sample_prefix = dir + "/s_";
    control_prefix = dir + "/c_";
    signal_prefix = dir + "/g_";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string paths[4] = {map_path, sample_prefix + "chr1.txt", control_prefix + "chr1.txt",
                                  signal_prefix + "chr1.sgr"};
    size_t begin = 0;
    for (int part = 0; part < 4; part++) {
        size_t end = begin;
        while (end < size && data[end] != 0x1e) end++;
        writeFile(paths[part], data + begin, end - begin);
        begin = end < size ? end + 1 : size;
    }

    setFuzzConfig();
    MIN_CNUM = MAX_CNUM = 1;
    N_CHRS = 1;
    READ_LENGTH = 30;
    MAP_FILENAME = &map_path[0];
    ELAND_PREFIX = &sample_prefix[0];
    INPUT_PREFIX = &control_prefix[0];
    SGR_PREFIX = &signal_prefix[0];
    ELAND_SUFFIX = INPUT_SUFFIX = txt;
    SGR_SUFFIX = sgr;
    OUTPUT = FINAL = dev_null;
    RandomizeSeed(1);
    runPipeline(1);
    return 0;
}
