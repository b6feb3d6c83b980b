# Interrupted runs as users end them: an R session started here runs a call,
# a preparation or an engine run and is killed (SIGKILL, SIGTERM), interrupted
# (SIGINT) or given Ctrl-C (SIGINT to its process group) at each stage.
# Within a few seconds no process of the run may live on (none whose command
# line names the output directory), nothing that looks finished may be left,
# and the next run in the same place must succeed and remove what the
# interrupted one left.

skip_if_not(dir.exists("/proc/self"), "needs /proc to find the run's processes")
skip_if(Sys.which("kill") == "", "needs the kill command to signal a process group")

work <- tempfile("interrupt-")
dir.create(work)

# Reads on chr1 (6 Mb) and chr2 (4 Mb), a tenth piled on peaks when given.
reads_bed <- function(path, n, peaks = integer(0)) {
  start <- as.integer(stats::runif(n, 0, 9.9e6))
  k <- if (length(peaks)) n %/% 10L else 0L
  start[seq_len(k)] <- peaks[as.integer(stats::runif(k, 1, length(peaks) + 1))] + as.integer(stats::runif(k, -100, 100))
  on2 <- start >= 6000000L
  local <- start - on2 * 6000000L
  writeLines(sprintf("chr%d\t%d\t%d\tr\t0\t%s", 1L + on2, local, local + 50L, c("+", "-")[1L + (stats::runif(n) < 0.5)]),
             path)
  path
}
set.seed(7)
sizes <- write_lines_to(file.path(work, "g.sizes"), c("chr1\t6000000", "chr2\t4000000"))
chip <- reads_bed(file.path(work, "chip.bed"), 1e6, peaks = seq(100000L, 9800000L, by = 50000L))
control <- reads_bed(file.path(work, "control.bed"), 1e6)
# Copies of the same reads: a scan long enough to be caught in the middle.
deep_chip <- file.path(work, "deep-chip.bed")
stopifnot(file.copy(chip, deep_chip), all(file.append(deep_chip, rep(chip, 5L))))
small_chip <- reads_bed(file.path(work, "small-chip.bed"), 20000, peaks = seq(100000L, 9800000L, by = 500000L))
small_control <- reads_bed(file.path(work, "small-control.bed"), 20000)
# A preparation reading from a pipe nobody writes to stays in its first stage.
fifo <- file.path(work, "reads `from` a $(pipe)")
skip_if(system2("mkfifo", shQuote(fifo)) != 0L, "cannot make a named pipe")
rundir <- file.path(work, "run")
brenvik_prepare(chip, control, rundir, chrom_sizes = sizes, verbose = FALSE)

lib <- dirname(find.package("brenvik"))
session_code <- "a <- readRDS(commandArgs(TRUE)[1L]); library(brenvik, lib.loc = a$lib); do.call(a$fun, a$args)"

# A session running `fun(args)`, its own process group (processx makes it one);
# `hold` names the point where the run waits to be stopped (BRENVIK_TEST_HOLD).
# With a `gate` (a FIFO), the run goes on once the gate is opened and closed.
start_session <- function(fun, args, hold = NULL, gate = NULL) {
  job <- tempfile("session-", tmpdir = work, fileext = ".rds")
  saveRDS(list(lib = lib, fun = fun, args = args), job)
  env <- if (is.null(hold)) NULL else c("current", BRENVIK_TEST_HOLD = hold, BRENVIK_TEST_GATE = gate)
  processx::process$new(rscript_path(), c("--vanilla", "-e", session_code, job), stdout = "|", stderr = "|", env = env)
}

# The live processes (zombies aside) whose command line holds `text`.
processes_naming <- function(text) {
  needle <- charToRaw(enc2utf8(text))
  pids <- suppressWarnings(as.integer(list.files("/proc")))
  pids <- pids[!is.na(pids) & pids != Sys.getpid()]
  named <- vapply(pids, function(pid) {
    # A process may end between the listing and the reading.
    cmdline <- tryCatch(suppressWarnings(readBin(file.path("/proc", pid, "cmdline"), "raw", 65536L)),
                        error = function(e) raw(0))
    if (!length(grepRaw(needle, cmdline, fixed = TRUE))) return(FALSE)
    status <- tryCatch(suppressWarnings(readLines(file.path("/proc", pid, "status"), n = 3L, warn = FALSE)),
                       error = function(e) "")
    !any(grepl("^State:\\s+Z", status))
  }, NA)
  pids[named]
}

# Waits until the session has said `pattern` and a process of the run is up.
await_stage <- function(session, pattern, outdir) {
  said <- character(0)
  deadline <- Sys.time() + 30
  repeat {
    session$poll_io(100L)
    said <- c(said, session$read_error_lines(), session$read_output_lines())
    if (any(grepl(pattern, said, fixed = TRUE)) && length(processes_naming(outdir))) return(invisible())
    if (!session$is_alive() || Sys.time() > deadline)
      stop("the session never reached '", pattern, "'; it said:\n", paste(utils::tail(said, 10L), collapse = "\n"))
  }
}

interrupt <- function(session, how) {
  pid <- session$get_pid()
  switch(how,
         KILL = session$kill(),
         TERM = session$signal(tools::SIGTERM),
         INT = session$signal(tools::SIGINT),
         "Ctrl-C" = processx::run("kill", c("-s", "INT", "--", paste0("-", pid))))
}

# Seconds until no process names `outdir` any more (Inf after `limit`).
seconds_until_gone <- function(outdir, limit = 5) {
  started <- Sys.time()
  while (length(processes_naming(outdir))) {
    if (Sys.time() - started > limit) return(Inf)
    Sys.sleep(0.05)
  }
  as.numeric(Sys.time() - started, units = "secs")
}

# The stages: what the session runs, what it says once there, the files that
# would look finished, and the next run in the same place.
call_args <- function(outdir, chip, threads = 1L) list(chip, control, chrom_sizes = sizes, outdir = outdir,
                                                       name = "x", threads = threads, format = "bed")
stages <- list(
  "call, preparing" = list(
    fun = "brenvik_call", args = function(outdir) call_args(outdir, fifo), said = "#1 ChIP reads from",
    finished = function(outdir) file.path(outdir, c("x_peaks.narrowPeak", "x_summits.bed", "x_peaks.tsv", "x.log", "x_run")),
    rerun = function(outdir) brenvik_call(small_chip, small_control, chrom_sizes = sizes, outdir = outdir, name = "x",
                                          fragment_length = 100, fdr = 1, verbose = FALSE)),
  # The scan takes a fraction of a second: its workers wait before their first job.
  "call, scanning candidates" = list(
    fun = "brenvik_call", args = function(outdir) call_args(outdir, deep_chip), said = "#2 candidate regions",
    hold = "worker"),
  "engine run" = list(
    fun = "brenvik_run", args = function(outdir) list(rundir, outdir = outdir, n_sims = 2000, seed = 1),
    said = "brenvik: scoring chromosomes",
    finished = function(outdir) file.path(outdir, result_files),
    rerun = function(outdir) brenvik_run(rundir, outdir = outdir, n_sims = 10, seed = 1, verbose = FALSE)),
  "preparation" = list(
    fun = "brenvik_prepare", args = function(outdir) list(fifo, control, outdir, chrom_sizes = sizes, format = "bed"),
    said = "Preparing", finished = function(outdir) outdir,
    rerun = function(outdir) brenvik_prepare(small_chip, small_control, outdir, chrom_sizes = sizes, verbose = FALSE)))
stages[["call, scanning candidates"]][c("finished", "rerun")] <- stages[["call, preparing"]][c("finished", "rerun")]

# What a run stages beside or inside its output directory.
staged_names <- function(outdir) {
  c(list.files(outdir, pattern = staged_pattern, all.files = TRUE),
    list.files(dirname(outdir), pattern = paste0("^", basename(outdir), "[.](tmp|old)-"), all.files = TRUE))
}

for (stage in names(stages)) {
  s <- stages[[stage]]
  test_that(sprintf("a run ended during its stage '%s' stops at once and leaves nothing finished", stage), {
    for (how in c("KILL", "TERM", "INT", "Ctrl-C")) {
      what <- sprintf("%s by %s", stage, how)
      outdir <- file.path(work, sprintf("out \"%s\" caf\u00e9 $(x) %s", gsub("[^a-z]", "", stage), how))
      session <- start_session(s$fun, s$args(outdir), s$hold)
      await_stage(session, s$said, outdir)
      Sys.sleep(0.2)
      interrupt(session, how)
      expect_lt(seconds_until_gone(outdir), 2.5, label = paste("seconds its processes lived on after", what))
      session$wait(5000L)
      expect_false(session$is_alive(), label = paste("the session after", what))
      left <- s$finished(outdir)
      expect_identical(left[file.exists(left)], character(0), label = paste("finished-looking files after", what))
      expect_identical(error_of(suppressWarnings(s$rerun(outdir))), NA_character_, label = paste("the error of the run after", what))
      expect_identical(staged_names(outdir), character(0), label = paste("staging left after the run after", what))
      expect_false(file.exists(file.path(outdir, lock_name)), label = paste("the lock after the run after", what))
    }
  })
}

test_that("of two calls into one directory at once the first wins, and the other's error names the lock", {
  outdir <- file.path(work, "both at once")
  gate <- file.path(work, "gate")
  stopifnot(system2("mkfifo", shQuote(gate)) == 0L)
  # The first holds the directory, waiting at its first stage, while the second starts.
  first <- start_session("brenvik_call", call_args(outdir, small_chip), hold = "#1 ChIP reads", gate = gate)
  await_stage(first, "#1 ChIP reads", outdir)
  second <- start_session("brenvik_call", call_args(outdir, chip, threads = 4L))
  second$wait(60000L)
  close(file(gate, "w", raw = TRUE))
  first$wait(60000L)
  expect_identical(c(first$get_exit_status(), second$get_exit_status()), c(0L, 1L))
  said <- paste(second$read_all_error_lines(), collapse = "\n")
  expect_match(said, sprintf("in use by another brenvik run: its lock %s", file.path(outdir, lock_name)), fixed = TRUE)
  expect_identical(nrow(brenvik_read_results(outdir, "x")), length(readLines(file.path(outdir, "x_peaks.narrowPeak"))))
  expect_identical(staged_names(outdir), character(0))
})
