# Reading results while a run puts its files in place: the call is held
# between two of its swaps (BRENVIK_TEST_HOLD), the directory then holding
# some files of each run, and the reader must return one run's set or fail.

skip_if_not(nzchar(Sys.which("mkfifo")), "needs mkfifo for the run's gate")
fixture <- tempfile("consistent-read-")
samples <- lapply(c(earlier = 3L, later = 4L), function(seed) {
  sim <- file.path(fixture, paste0("sim", seed))
  processx::run(engine_path("call"), c("simulate", "--outdir", sim, "--seed", seed))
  sim
})
call_into <- function(outdir, sim) c("call", "-t", file.path(sim, "chip.bed.gz"), "-c", file.path(sim, "control.bed.gz"),
                                     "--chrom-sizes", file.path(sim, "genome.chrom.sizes"), "-n", "x",
                                     "--outdir", outdir, "--threads", "1")
read_x <- function(outdir) brenvik_read_results(outdir, "x")
rows <- function(result) unclass(result)[names(result)]  # the table, without where it was read

later_set <- local({
  outdir <- file.path(fixture, "later")
  processx::run(engine_path("call"), call_into(outdir, samples[["later"]]))
  rows(read_x(outdir))
})

# The later sample's call into `outdir`, which holds the earlier one's,
# held mid-commit; its gate lets it go on.
hold_later <- function(outdir) {
  gate <- file.path(fixture, basename(tempfile("gate-")))
  stopifnot(system2("mkfifo", shQuote(gate)) == 0L)
  run <- processx::process$new(engine_path("call"), call_into(outdir, samples[["later"]]), stderr = "|",
                               env = c("current", BRENVIK_TEST_HOLD = "commit: between", BRENVIK_TEST_GATE = gate))
  said <- character(0)
  while (run$is_alive() && !any(grepl("held at", said, fixed = TRUE))) {
    run$poll_io(200L)
    said <- c(said, run$read_error_lines())
  }
  stopifnot(run$is_alive())
  open_gate <- function() {
    con <- file(gate, "w", raw = TRUE)
    close(con)
    run$wait(60000L)
  }
  list(run = run, open_gate = open_gate)
}
earlier_into <- function(outdir) processx::run(engine_path("call"), call_into(outdir, samples[["earlier"]]))

test_that("a read during a commit waits for it, and one across a commit is read again", {
  outdir <- file.path(fixture, "during")
  earlier_into(outdir)
  held <- hold_later(outdir)
  expect_error(brenvik:::read_consistent(outdir, function() read_x(outdir), wait = 0.3), "were being replaced")
  held$open_gate()
  expect_identical(held$run$get_exit_status(), 0L)
  expect_identical(rows(read_x(outdir)), later_set)

  outdir <- file.path(fixture, "across")
  earlier_into(outdir)
  reads <- 0L
  # The first read starts before a commit and reads while it is halfway.
  read_across <- function() {
    reads <<- reads + 1L
    if (reads > 1L) return(rows(brenvik:::read_results_now(outdir, "x")))
    held <- hold_later(outdir)
    on.exit(held$open_gate())
    rows(brenvik:::read_results_now(outdir, "x"))
  }
  expect_identical(brenvik:::read_consistent(outdir, read_across), later_set)
  expect_identical(reads, 2L)
})

test_that("a commit stopped halfway is named as a mix, and the run after it leaves a set that reads", {
  outdir <- file.path(fixture, "stopped")
  earlier_into(outdir)
  held <- hold_later(outdir)
  held$run$kill()
  held$run$wait()
  expect_error(read_x(outdir), "holds a mix of two runs' files")
  processx::run(engine_path("call"), call_into(outdir, samples[["later"]]))
  expect_identical(rows(read_x(outdir)), later_set)
})
