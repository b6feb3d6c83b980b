// The entry points loaded the way the host loads them (brenvik_core with
// global symbols, then brenvik_main), for the log redirection's failure paths:
// a log file that cannot be opened and a standard output that cannot be
// duplicated must cost one warning, never output or a crash.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "brenvik.h"

// Fault injection: the libraries' calls to dup bind to this definition (the
// executable is linked with -rdynamic), which fails while dup_fails is set.
static bool dup_fails = false;
extern "C" int dup(int fd)
{
    if (dup_fails) {
        errno = EMFILE;
        return -1;
    }
    return (int)syscall(SYS_dup, fd);
}

namespace {

typedef void (*Entry)(BRENVIK_ENTRY_PARAMS);

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A run over an empty chromosome range: it opens its outputs and the
// mappability file and writes the window report header to standard output.
struct EmptyRun {
    std::string dir;
    int min_cnum = 1, max_cnum = 0, n_sims = 1, read_length = 100, max_gap = 10, max_count = 3;
    int w_size = 1000, w_per_c = 5, bin_size = 500, bin_size_m = 100, ext = 50, max_reg_ext = 50;
    int min_thresh = 1, max_thresh = 3, filename_length = 256, start = 1, stop = -1;
    double min_fdr = 0.1, pval_thresh = 0.05;
    std::string empty, map, output, final_, logfile;
    char *p_empty, *p_map, *p_output, *p_final, *p_log;

    explicit EmptyRun(const std::string& log_path)
    {
        char tmpl[] = "/tmp/brenvik_entry_XXXXXX";
        dir = mkdtemp(tmpl);
        map = dir + "/map.txt";
        output = dir + "/out.txt";
        final_ = dir + "/final.txt";
        logfile = log_path.empty() ? dir + "/run.log" : log_path;
        std::ofstream(map).close();
        p_empty = &empty[0];
        p_map = &map[0];
        p_output = &output[0];
        p_final = &final_[0];
        p_log = &logfile[0];
    }

    ~EmptyRun()
    {
        std::error_code ignored; // a test that fails leaves what it can
        std::filesystem::remove_all(dir, ignored);
    }
    EmptyRun(const EmptyRun&) = delete;
    EmptyRun& operator=(const EmptyRun&) = delete;

    void call(Entry entry)
    {
        entry(&min_cnum, &max_cnum, &n_sims, &read_length, &max_gap, &min_fdr, &max_count, &w_size, &w_per_c,
              &bin_size, &bin_size_m, &ext, &pval_thresh, &max_reg_ext, &p_empty, &p_empty, &p_empty, &p_empty,
              &p_map, &p_empty, &p_empty, &p_output, &p_final, &min_thresh, &max_thresh, &filename_length, &start,
              &stop, &p_log);
        fflush(stdout);
    }
};

class LoggingEntry : public testing::Test {
protected:
    static Entry logging;
    static void SetUpTestSuite()
    {
        void* core = dlopen(BRENVIK_CORE_PATH, RTLD_NOW | RTLD_GLOBAL);
        ASSERT_NE(core, nullptr) << dlerror();
        void* main = dlopen(BRENVIK_MAIN_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(main, nullptr) << dlerror();
        logging = (Entry)dlsym(main, "BrenvikMain");
        ASSERT_NE(logging, nullptr);
    }
};
Entry LoggingEntry::logging = nullptr;

const char* const REPORT_HEADER = "Chr\tWindow\tAct_reads\tThresh\tFDR\tCount_at_thresh\n";

TEST_F(LoggingEntry, RedirectsToTheLogAndGivesStandardOutputBack)
{
    EmptyRun run("");
    std::ofstream(run.logfile) << "old contents\n";
    testing::internal::CaptureStdout();
    run.call(logging);
    printf("after\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "after\n");
    EXPECT_EQ(readFile(run.logfile), REPORT_HEADER);
}

TEST_F(LoggingEntry, UnopenableLogFileWarnsOnceAndKeepsOutputOnStandardOutput)
{
    EmptyRun probe("");
    const std::string dir_as_log = probe.dir; // a directory cannot be opened for writing
    for (const std::string& log : {probe.dir + "/missing/dir/run.log", dir_as_log}) {
        EmptyRun run(log);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        run.call(logging);
        printf("after\n");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(REPORT_HEADER) + "after\n");
        EXPECT_EQ(err, "Warning: cannot open log file " + log +
                           (log == dir_as_log ? " (Is a directory)" : " (No such file or directory)") +
                           "; output stays where it was.\n");
        EXPECT_EQ(readFile(run.output).substr(0, 3), "Chr"); // the run itself went ahead
    }
}

TEST_F(LoggingEntry, UnduplicableStandardOutputWarnsAndTouchesNoLog)
{
    EmptyRun run("");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    dup_fails = true;
    run.call(logging);
    dup_fails = false;
    printf("after\n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(REPORT_HEADER) + "after\n");
    EXPECT_EQ(err, "Warning: cannot redirect standard output to log file " + run.logfile +
                       " (Too many open files); output stays where it was.\n");
    struct stat st;
    EXPECT_NE(stat(run.logfile.c_str(), &st), 0) << "the log file must not be created";
}

} // namespace
