// A minimal host for whole runs under a memory checker: it loads the engine
// library as R does and calls the seeded entry on a prepared run directory,
// so the checker sees the engine's allocations and none of R's.
//   run_engine ENGINE.so RUNDIR [NAME=VALUE ...]
// The run directory has the prepared layout (chip/, control/, signal/,
// mappability.txt); its manifest.tsv, when present, gives the window geometry,
// the fragment length and the chromosome range; NAME=VALUE overrides any
// parameter, SEED included.  The other defaults are the R package's.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "brenvik.h"
#include "layout.h"
#include "prepared.h"

namespace {

typedef void (*SeededEntry)(BRENVIK_ENTRY_PARAMS, int* seed);

typedef std::map<std::string, std::string> Settings;

Settings defaults(const std::string& dir)
{
    return {{"MIN_CNUM", "1"}, {"MAX_CNUM", "25"}, {"N_SIMS", "100"}, {"READ_LENGTH", "200"}, {"MAX_GAP", "200"},
            {"MIN_FDR", "0.05"}, {"MAX_COUNT", "3"}, {"W_SIZE", "100000"}, {"W_PER_C", "2500"},
            {"BIN_SIZE", "10000"}, {"BIN_SIZE_M", "1000"}, {"EXTENDED_REGION_SIZE", "1000"},
            {"PVAL_THRESH", "0.05"}, {"MAX_REG_EXT", "1000"}, {"ELAND_PREFIX", dir + "/chip/"},
            {"ELAND_SUFFIX", ".txt"}, {"SGR_PREFIX", dir + "/signal/"}, {"SGR_SUFFIX", ".sgr"},
            {"MAP_FILENAME", dir + "/mappability.txt"}, {"INPUT_PREFIX", dir + "/control/"},
            {"INPUT_SUFFIX", ".txt"}, {"OUTPUT", dir + "/regions.txt"}, {"FINAL", dir + "/final.txt"},
            {"MIN_THRESH", "2"}, {"MAX_THRESH", "20"}, {"FILENAME_LENGTH", "4096"}, {"START", "1"},
            {"STOP", "-1"}, {"LOGFILE", dir + "/run.log"}, {"SEED", "1"}};
}

// The geometry as the preparation wrote it, through the run directory's own
// reader, which refuses a directory of another version.
void readManifest(const std::string& dir, Settings& settings)
{
    if (access(layout::file(dir, layout::MANIFEST).c_str(), F_OK) != 0) return;
    const PreparedRun run = readRunDirectory(dir);
    settings["W_SIZE"] = std::to_string(run.window_size);
    settings["W_PER_C"] = std::to_string(run.windows_per_chromosome);
    settings["READ_LENGTH"] = std::to_string(run.fragment_length);
    settings["MIN_CNUM"] = std::to_string(run.min_cnum);
    settings["MAX_CNUM"] = std::to_string(run.max_cnum);
}

int integer(const Settings& s, const char* name)
{
    return atoi(s.at(name).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s ENGINE.so RUNDIR [NAME=VALUE ...]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[2];
    Settings s = defaults(dir);
    try {
        readManifest(dir, s);
    } catch (const std::exception& e) {
        fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    for (int i = 3; i < argc; i++) {
        std::string setting = argv[i];
        size_t eq = setting.find('=');
        if (eq == std::string::npos || s.find(setting.substr(0, eq)) == s.end()) {
            fprintf(stderr, "unknown setting %s\n", argv[i]);
            return 2;
        }
        s[setting.substr(0, eq)] = setting.substr(eq + 1);
    }

    void* engine = dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
    if (engine == NULL) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    SeededEntry entry = (SeededEntry)dlsym(engine, "BrenvikMainSeeded");
    if (entry == NULL) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }

    int min_cnum = integer(s, "MIN_CNUM"), max_cnum = integer(s, "MAX_CNUM"), n_sims = integer(s, "N_SIMS");
    int read_length = integer(s, "READ_LENGTH"), max_gap = integer(s, "MAX_GAP"), max_count = integer(s, "MAX_COUNT");
    int w_size = integer(s, "W_SIZE"), w_per_c = integer(s, "W_PER_C"), bin_size = integer(s, "BIN_SIZE");
    int bin_size_m = integer(s, "BIN_SIZE_M"), ext = integer(s, "EXTENDED_REGION_SIZE");
    int max_reg_ext = integer(s, "MAX_REG_EXT"), min_thresh = integer(s, "MIN_THRESH");
    int max_thresh = integer(s, "MAX_THRESH"), filename_length = integer(s, "FILENAME_LENGTH");
    int start = integer(s, "START"), stop = integer(s, "STOP"), seed = integer(s, "SEED");
    double min_fdr = atof(s["MIN_FDR"].c_str()), pval_thresh = atof(s["PVAL_THRESH"].c_str());
    char* texts[] = {&s["ELAND_PREFIX"][0], &s["ELAND_SUFFIX"][0], &s["SGR_PREFIX"][0], &s["SGR_SUFFIX"][0],
                     &s["MAP_FILENAME"][0], &s["INPUT_PREFIX"][0], &s["INPUT_SUFFIX"][0], &s["OUTPUT"][0],
                     &s["FINAL"][0],        &s["LOGFILE"][0]};
    entry(&min_cnum, &max_cnum, &n_sims, &read_length, &max_gap, &min_fdr, &max_count, &w_size, &w_per_c, &bin_size,
          &bin_size_m, &ext, &pval_thresh, &max_reg_ext, &texts[0], &texts[1], &texts[2], &texts[3], &texts[4],
          &texts[5], &texts[6], &texts[7], &texts[8], &min_thresh, &max_thresh, &filename_length, &start, &stop,
          &texts[9], &seed);
    dlclose(engine);
    return 0;
}
