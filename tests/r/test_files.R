# Inputs and outputs that fail: every one ends the host process with status 1
# and one clear message on standard error; empty inputs are legitimate and run.
source(file.path(Sys.getenv("BRENVIK_SOURCE", "."), "tests/r/helpers.R"))

eland_lines <- function(positions)
  sprintf("r%d ACGTACGTAC U0 1 0 0 genome.fa %d F", seq_along(positions), positions)

# chr1 with one strong region at 100-199 (12 sample reads, no control there) and
# regression bins of distinct starts (control, sample) (2, 10), (1, 2), (4, 0),
# (2, 5): a positive factor, so every input is read and the final report gets
# the region.  An empty mappability file puts every simulated read at 0.
build_run <- function() {
  dir <- new_run_dir()
  writeLines(eland_lines(c(seq(100L, 190L, 10L), 600L, 700L, seq(2010L, 2030L, 5L))), file.path(dir, "s_chr1.txt"))
  writeLines(eland_lines(c(300L, 400L, 600L, 1945L, 1950L, 1955L, 1960L, 2000L, 2100L)), file.path(dir, "c_chr1.txt"))
  writeLines(c("chr1 100 20", "chr1 200 0", "chr1 2040 20", "chr1 2061 0"), file.path(dir, "g_chr1.sgr"))
  dir
}
fixture_args <- list(MIN_CNUM = 1L, MAX_CNUM = 1L, N_SIMS = 5L, READ_LENGTH = 50L, MAX_COUNT = 20000L, W_SIZE = 1000L,
                     W_PER_C = 3L, BIN_SIZE = 500L, MIN_THRESH = 1L, MAX_THRESH = 30L)

run_case <- function(dir, overrides) {
  code <- c("load_engine()",
            sprintf("args <- do.call(entry_args, c(list(%s), %s))", deparse(dir), deparse1(overrides)),
            "invisible(call_entry(args, seed = 1L))")
  run_child(code)
}

replace_by_directory <- function(path) {
  unlink(path)
  dir.create(path)
}

cannot_open <- function(path) sprintf("Error opening file %s. Program exiting.", path)
cannot_read <- function(path) sprintf("Error reading file %s. Program exiting.", path)
cannot_create <- function(path)
  c(sprintf("Error opening file %s for output.", path), "Program can create files but not directories. Program exiting.")
cannot_write <- function(path) sprintf("Error writing file %s. Program exiting.", path)

# Each case: what to do to a fresh run directory, parameters, expected stderr.
cases <- list(
  list(what = "missing sample file", prepare = function(d) unlink(file.path(d, "s_chr1.txt")),
       expect = function(d) cannot_open(file.path(d, "s_chr1.txt"))),
  list(what = "missing control file", prepare = function(d) unlink(file.path(d, "c_chr1.txt")),
       expect = function(d) cannot_open(file.path(d, "c_chr1.txt"))),
  list(what = "missing signal file", prepare = function(d) unlink(file.path(d, "g_chr1.sgr")),
       expect = function(d) cannot_open(file.path(d, "g_chr1.sgr"))),
  # A directory opens for reading but every read fails: it must not pass for an empty file.
  list(what = "unreadable mappability file", prepare = function(d) replace_by_directory(file.path(d, "map.txt")),
       expect = function(d) cannot_read(file.path(d, "map.txt"))),
  list(what = "unreadable sample file", prepare = function(d) replace_by_directory(file.path(d, "s_chr1.txt")),
       expect = function(d) cannot_read(file.path(d, "s_chr1.txt"))),
  list(what = "unreadable control file", prepare = function(d) replace_by_directory(file.path(d, "c_chr1.txt")),
       expect = function(d) cannot_read(file.path(d, "c_chr1.txt"))),
  list(what = "unreadable signal file", prepare = function(d) replace_by_directory(file.path(d, "g_chr1.sgr")),
       expect = function(d) cannot_read(file.path(d, "g_chr1.sgr"))),
  list(what = "output in a missing directory", args = function(d) list(OUTPUT = file.path(d, "no", "out.txt")),
       expect = function(d) cannot_create(file.path(d, "no", "out.txt"))),
  list(what = "final report in a missing directory", args = function(d) list(FINAL = file.path(d, "no", "final.txt")),
       expect = function(d) cannot_create(file.path(d, "no", "final.txt"))),
  # No one, root included, can create a file in /proc.
  list(what = "output in a read-only place", args = function(d) list(OUTPUT = "/proc/brenvik_out.txt"),
       expect = function(d) cannot_create("/proc/brenvik_out.txt")),
  list(what = "final report in a read-only place", args = function(d) list(FINAL = "/proc/brenvik_final.txt"),
       expect = function(d) cannot_create("/proc/brenvik_final.txt")),
  list(what = "output on a full disk", args = function(d) list(OUTPUT = "/dev/full"),
       expect = function(d) cannot_write("/dev/full")),
  list(what = "final report on a full disk", args = function(d) list(FINAL = "/dev/full"),
       expect = function(d) cannot_write("/dev/full")))

# The fixture itself runs and reports its region, so a full disk has something to refuse.
dir <- build_run()
child <- run_case(dir, fixture_args)
check_equal(child$status, 0L, "fixture run succeeds")
check(length(readLines(file.path(dir, "final.txt"))) > 1L, "fixture run reports a region")

for (case in cases) {
  dir <- build_run()
  if (!is.null(case$prepare)) case$prepare(dir)
  overrides <- c(fixture_args, if (!is.null(case$args)) case$args(dir))
  child <- run_case(dir, overrides)
  check_equal(child$status, 1L, paste("exit status:", case$what))
  check_equal(child$stderr, case$expect(dir), paste("message:", case$what))
}

# Every input empty: nothing to find, but nothing wrong either.
dir <- build_run()
for (f in c("s_chr1.txt", "c_chr1.txt", "g_chr1.sgr", "map.txt")) file.create(file.path(dir, f))
child <- run_case(dir, fixture_args)
check_equal(child$status, 0L, "empty inputs run")
check_equal(child$stderr, character(0), "empty inputs: nothing on standard error")
check_equal(readLines(file.path(dir, "out.txt")),
            "Chr\tStart\tStop\tSample_tags\tAdj_control_tags\tEnrichment\tExcess\tp_value",
            "empty inputs: output holds its header only")

finish()
