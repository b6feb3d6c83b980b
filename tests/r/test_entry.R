# The two libraries in a real R process: intake of the configuration block,
# the log redirection of brenvik_main, the plain entry of brenvik_core.
source(file.path(Sys.getenv("BRENVIK_SOURCE", "."), "tests/r/helpers.R"))

report_header <- "Chr\tWindow\tAct_reads\tThresh\tFDR\tCount_at_thresh"

# --- The configuration block receives every value and derives the rest.
load_engine()
dyn.load(file.path(build_dir, "tests", "config_probe.so"))
probe <- function() {
  p <- .C("probeConfig", ints = integer(20), reals = double(2), PACKAGE = "config_probe")
  names(p$ints) <- c("MIN_CNUM", "MAX_CNUM", "N_SIMS", "READ_LENGTH", "MAX_GAP", "MAX_COUNT", "W_SIZE",
                     "W_PER_C", "BIN_SIZE", "BIN_SIZE_M", "EXTENDED_REGION_SIZE", "MAX_REG_EXT", "MIN_THRESH",
                     "MAX_THRESH", "N_THRESHES", "N_CHRS", "N_BINS", "FILENAME_LENGTH", "START", "STOP")
  p
}
dir <- new_run_dir()
args <- entry_args(dir, MIN_CNUM = 7L, MAX_CNUM = 6L, N_SIMS = 11L, READ_LENGTH = 150L, MAX_GAP = 12L,
                   MIN_FDR = 0.125, MAX_COUNT = 4L, W_SIZE = 100L, W_PER_C = 7L, BIN_SIZE = 300L,
                   BIN_SIZE_M = 30L, EXTENDED_REGION_SIZE = 60L, PVAL_THRESH = 0.25, MAX_REG_EXT = 70L,
                   MIN_THRESH = 4L, MAX_THRESH = 4L, FILENAME_LENGTH = 99L, START = 2L, STOP = -3L)
returned <- call_entry(args, seed = 5L)
p <- probe()
expected <- c(MIN_CNUM = 7L, MAX_CNUM = 6L, N_SIMS = 11L, READ_LENGTH = 150L, MAX_GAP = 12L, MAX_COUNT = 4L,
              W_SIZE = 100L, W_PER_C = 7L, BIN_SIZE = 300L, BIN_SIZE_M = 30L, EXTENDED_REGION_SIZE = 60L,
              MAX_REG_EXT = 70L, MIN_THRESH = 4L, MAX_THRESH = 4L,
              N_THRESHES = 1L, N_CHRS = 0L, N_BINS = 2L, # 700 / 300 truncated
              FILENAME_LENGTH = 99L, START = 2L, STOP = -3L)
check_equal(p$ints, expected, "integer block after the call")
check_equal(p$reals, c(0.125, 0.25), "MIN_FDR and PVAL_THRESH")
check_equal(unname(returned[names(args)]), unname(args), "R gets its vectors back unchanged")
# The texts are the paths the run used: OUTPUT got its header, FINAL exists and is empty.
check_equal(readLines(args$OUTPUT), "Chr\tStart\tStop\tSample_tags\tAdj_control_tags\tEnrichment\tExcess\tp_value",
            "OUTPUT written through the text pointer")
check(file.exists(args$FINAL) && file.size(args$FINAL) == 0, "FINAL created empty")

# A second call overwrites every variable.
args2 <- entry_args(new_run_dir(), MIN_CNUM = 3L, MAX_CNUM = 2L, W_SIZE = 1000L, W_PER_C = 5L,
                    BIN_SIZE = 500L, MIN_THRESH = 2L, MAX_THRESH = 6L)
call_entry(args2, package = "brenvik_core")
p2 <- probe()
check_equal(p2$ints[c("MIN_CNUM", "N_SIMS", "W_SIZE", "N_THRESHES", "N_CHRS", "N_BINS", "START")],
            c(MIN_CNUM = 3L, N_SIMS = 10L, W_SIZE = 1000L, N_THRESHES = 5L, N_CHRS = 0L, N_BINS = 10L, START = 1L),
            "second call overwrites the block")

# One call between two lines of R output, in a child R, through either entry.
call_between_lines <- function(dir, logging) {
  package <- if (logging) "brenvik_main" else "brenvik_core"
  run_child(c(
    sprintf("load_engine(logging = %s)", logging),
    sprintf("args <- entry_args(%s)", deparse(dir)),
    "cat('before\\n')",
    sprintf("invisible(call_entry(args, package = '%s', seed = 1L))", package),
    "cat('after\\n')"))
}

# --- brenvik_main: the log is emptied, receives the call's standard output,
# and the process's standard output is back afterwards.
dir <- new_run_dir()
writeLines("stale log line", file.path(dir, "run.log"))
child <- call_between_lines(dir, logging = TRUE)
check_equal(child$status, 0L, "logging call succeeds")
check_equal(child$stdout, c("before", "after"), "R's standard output is back after the logging call")
check_equal(readLines(file.path(dir, "run.log")), report_header, "log holds exactly the call's output")

# --- brenvik_core: writes to the host's own standard output, never the log.
dir <- new_run_dir()
writeLines("untouched", file.path(dir, "run.log"))
child <- call_between_lines(dir, logging = FALSE)
check_equal(child$stdout, c("before", report_header, "after"), "core entry reports on standard output")
check_equal(readLines(file.path(dir, "run.log")), "untouched", "core entry leaves the log file alone")

# --- A fatal error ends the host process with status 1 and its message.
dir <- new_run_dir()
child <- run_child(c(
  "load_engine()",
  sprintf("args <- entry_args(%s, MAP_FILENAME = %s)", deparse(dir), deparse(file.path(dir, "absent.txt"))),
  "invisible(call_entry(args))",
  "cat('not reached\\n')"))
check_equal(child$status, 1L, "fatal error exit status")
check_equal(child$stderr, sprintf("Error opening file %s. Program exiting.", file.path(dir, "absent.txt")),
            "fatal message on standard error")
check(!("not reached" %in% child$stdout), "the host process ended")

# --- Parameters the engine cannot run are refused before any file is opened.
bad <- list(
  list(W_SIZE = 0L, "Invalid parameter W_SIZE = 0: it must be positive."),
  list(BIN_SIZE = -5L, "Invalid parameter BIN_SIZE = -5: it must be positive."),
  list(BIN_SIZE_M = 0L, "Invalid parameter BIN_SIZE_M = 0: it must be positive."),
  list(MIN_THRESH = 5L, MAX_THRESH = 4L, "Invalid parameter MIN_THRESH = 5: it must not exceed MAX_THRESH (4)."),
  list(W_SIZE = 100000L, W_PER_C = 30000L,
       "Invalid parameter W_PER_C = 30000: W_PER_C x W_SIZE (3000000000) exceeds 2147483647 positions."))
for (case in bad) {
  message_expected <- case[[length(case)]]
  overrides <- case[-length(case)]
  dir <- new_run_dir()
  child <- run_child(c(
    "load_engine()",
    sprintf("args <- do.call(entry_args, c(list(%s), %s))", deparse(dir), deparse1(overrides)),
    "invisible(call_entry(args))"))
  check_equal(child$status, 1L, paste("exit status for", message_expected))
  check_equal(child$stderr, message_expected, "message names the parameter and its value")
  check(!file.exists(file.path(dir, "out.txt")), paste("no output opened for", message_expected))
}

finish()
