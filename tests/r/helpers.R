# Shared by the R-host tests: load the deliverables as the host does, build the
# 29 entry arguments as an R user would, and run R code in a child process.
build_dir <- Sys.getenv("BRENVIK_BUILD", "build")
source_dir <- Sys.getenv("BRENVIK_SOURCE", ".")
failures <- 0L

check <- function(ok, what) {
  if (!isTRUE(ok)) {
    failures <<- failures + 1L
    cat("FAIL:", what, "\n")
  }
}

check_equal <- function(actual, expected, what) {
  ok <- identical(actual, expected)
  if (!ok) what <- paste0(what, "\n  expected: ", deparse1(expected), "\n  actual:   ", deparse1(actual))
  check(ok, what)
}

finish <- function() {
  if (failures > 0L) quit(status = 1)
  cat("all checks passed\n")
}

load_engine <- function(logging = TRUE) {
  dyn.load(file.path(build_dir, "brenvik_core.so"), local = FALSE)
  if (logging) dyn.load(file.path(build_dir, "brenvik_main.so"))
}

# The entry's 29 arguments in their order, with the types .C passes: integer
# vectors, numeric vectors, character vectors.
entry_args <- function(dir, ...) {
  args <- list(
    MIN_CNUM = 1L, MAX_CNUM = 0L, N_SIMS = 10L, READ_LENGTH = 100L, MAX_GAP = 10L, MIN_FDR = 0.1,
    MAX_COUNT = 3L, W_SIZE = 1000L, W_PER_C = 5L, BIN_SIZE = 500L, BIN_SIZE_M = 100L,
    EXTENDED_REGION_SIZE = 50L, PVAL_THRESH = 0.05, MAX_REG_EXT = 50L,
    ELAND_PREFIX = file.path(dir, "s_"), ELAND_SUFFIX = ".txt", SGR_PREFIX = file.path(dir, "g_"),
    SGR_SUFFIX = ".sgr", MAP_FILENAME = file.path(dir, "map.txt"), INPUT_PREFIX = file.path(dir, "c_"),
    INPUT_SUFFIX = ".txt", OUTPUT = file.path(dir, "out.txt"), FINAL = file.path(dir, "final.txt"),
    MIN_THRESH = 1L, MAX_THRESH = 3L, FILENAME_LENGTH = 256L, START = 1L, STOP = -1L,
    LOGFILE = file.path(dir, "run.log"))
  overrides <- list(...)
  args[names(overrides)] <- overrides
  args
}

call_entry <- function(args, package = "brenvik_main", seed = NULL) {
  if (is.null(seed)) do.call(.C, c(list("BrenvikMain"), args, PACKAGE = package))
  else do.call(.C, c(list("BrenvikMainSeeded"), args, list(seed = as.integer(seed)), PACKAGE = package))
}

# Runs `code` (a string) in a child Rscript that has these helpers loaded;
# gives its exit status and what it wrote to stdout and stderr.  The child's
# temporary files live in ours: one ended by the engine's fatal error cannot
# remove its own.
run_child <- function(code) {
  script <- tempfile(fileext = ".R")
  writeLines(c(sprintf("source(%s)", deparse(file.path(source_dir, "tests/r/helpers.R"))), code), script)
  out <- tempfile()
  err <- tempfile()
  status <- system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", script), stdout = out, stderr = err,
                    env = paste0("TMPDIR=", shQuote(tempdir())))
  list(status = status, stdout = readLines(out, warn = FALSE), stderr = readLines(err, warn = FALSE))
}

new_run_dir <- function() {
  dir <- tempfile("brenvik_")
  dir.create(dir)
  file.create(file.path(dir, "map.txt"))
  dir
}

read_text <- function(path) paste(readLines(path, warn = FALSE), collapse = "\n")
