# Parameters the engine cannot run are refused by the engine itself, naming
# the parameter, before any file is opened; the values just inside each limit
# still run.  Every run here has an empty chromosome range, so a run that is
# let through only writes its headers.
source(file.path(Sys.getenv("BRENVIK_SOURCE", "."), "tests/r/helpers.R"))

int_max <- .Machine$integer.max
# entry_args gives W_PER_C 5 x W_SIZE 1000: positions reach 5000 before any extension.
chrom_length <- 5000
reach_message <- function(name, value, what = name)
  sprintf("Invalid parameter %s = %d: the chromosome length W_PER_C x W_SIZE (%d) plus %s reaches positions beyond %d.",
          name, value, chrom_length, what, int_max)

refused <- list(
  list(N_SIMS = 0L, expect = "Invalid parameter N_SIMS = 0: it must be positive."),
  list(READ_LENGTH = -1L, expect = "Invalid parameter READ_LENGTH = -1: it must be positive."),
  list(READ_LENGTH = 0L, expect = "Invalid parameter READ_LENGTH = 0: it must be positive."),
  list(MAX_COUNT = 0L, expect = "Invalid parameter MAX_COUNT = 0: it must be positive."),
  list(MAX_GAP = -1L, expect = "Invalid parameter MAX_GAP = -1: it must not be negative."),
  list(EXTENDED_REGION_SIZE = -1L, expect = "Invalid parameter EXTENDED_REGION_SIZE = -1: it must not be negative."),
  list(W_PER_C = -2L, expect = "Invalid parameter W_PER_C = -2: it must not be negative."),
  # fragments: length + READ_LENGTH must stay within 32 bits
  list(READ_LENGTH = as.integer(int_max - chrom_length + 1), expect = reach_message("READ_LENGTH", int_max - chrom_length + 1)),
  # merging: length + MAX_GAP + 1
  list(MAX_GAP = as.integer(int_max - chrom_length), expect = reach_message("MAX_GAP", int_max - chrom_length, "MAX_GAP + 1")),
  # widened control counts: length + READ_LENGTH (100) + 2 x EXTENDED_REGION_SIZE
  list(EXTENDED_REGION_SIZE = as.integer((int_max - chrom_length - 100 + 1) / 2),
       expect = reach_message("EXTENDED_REGION_SIZE", (int_max - chrom_length - 100 + 1) / 2,
                              "READ_LENGTH and twice EXTENDED_REGION_SIZE")),
  list(READ_LENGTH = as.integer(int_max - chrom_length), EXTENDED_REGION_SIZE = 1L,
       expect = reach_message("EXTENDED_REGION_SIZE", 1, "READ_LENGTH and twice EXTENDED_REGION_SIZE")),
  # per-chromosome counts: two thousand million thresholds in each of 5 windows are terabytes
  list(MIN_THRESH = 1L, MAX_THRESH = 2000000000L,
       prefix = "Invalid parameter MAX_THRESH = 2000000000: 2000000000 thresholds from MIN_THRESH (1) over 5 windows need "),
  # the window array: 25 chromosomes of two thousand million one-base windows
  list(MIN_CNUM = 1L, MAX_CNUM = 25L, W_SIZE = 1L, W_PER_C = 2000000000L,
       prefix = "Invalid parameter W_PER_C = 2000000000: 25 chromosomes of 2000000000 windows need "),
  list(MIN_CNUM = -2000000000L, MAX_CNUM = 100000000L, W_PER_C = 1L,
       prefix = "Invalid parameter MAX_CNUM = 100000000: 2100000001 chromosomes of 1 windows need "))

accepted <- list(
  list(N_SIMS = 1L, READ_LENGTH = 1L, MAX_COUNT = 1L, MAX_GAP = 0L, EXTENDED_REGION_SIZE = 0L, W_PER_C = 0L),
  list(READ_LENGTH = as.integer(int_max - chrom_length), EXTENDED_REGION_SIZE = 0L),
  list(MAX_GAP = as.integer(int_max - chrom_length - 1)),
  list(EXTENDED_REGION_SIZE = as.integer((int_max - chrom_length - 100) / 2)),
  list(MIN_THRESH = 1L, MAX_THRESH = 100000L))

run_with <- function(overrides) {
  dir <- new_run_dir()
  child <- run_child(c(
    "load_engine()",
    sprintf("args <- do.call(entry_args, c(list(%s), %s))", deparse(dir), deparse1(overrides)),
    "invisible(call_entry(args, seed = 1L))"))
  child$output_opened <- file.exists(file.path(dir, "out.txt"))
  child
}

for (case in refused) {
  overrides <- case[setdiff(names(case), c("expect", "prefix"))]
  what <- deparse1(overrides)
  child <- run_with(overrides)
  check_equal(child$status, 1L, paste("exit status for", what))
  if (!is.null(case$expect)) check_equal(child$stderr, case$expect, paste("message for", what))
  else check(length(child$stderr) == 1L && startsWith(child$stderr, case$prefix) &&
               grepl("more than this machine's memory", child$stderr, fixed = TRUE),
             paste("message for", what, "was:", paste(child$stderr, collapse = "\n")))
  check(!child$output_opened, paste("no output opened for", what))
}

for (overrides in accepted) {
  what <- deparse1(overrides)
  child <- run_with(overrides)
  check_equal(child$status, 0L, paste("exit status for", what))
  check_equal(child$stderr, character(0), paste("nothing on standard error for", what))
  check(child$output_opened, paste("output written for", what))
}

finish()
