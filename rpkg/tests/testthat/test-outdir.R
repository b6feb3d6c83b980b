# Output directories as users and attackers name them: no part of a path may
# reach a shell, no clean-up may reach outside what the run made, and one run
# at a time owns an output directory.

fixture <- tempfile("safety-")
sizes <- write_lines_to(file.path(fixture, "sizes.txt"), "chr1\t50000")
set.seed(1)
bed <- function(starts) sprintf("chr1\t%d\t%d\tr\t0\t%s", starts, starts + 50L, rep_len(c("+", "-"), length(starts)))
chip <- write_lines_to(file.path(fixture, "chip.bed"), bed(sort(c(sample(0:49000, 200), rep(20000:20040, 3)))))
control <- write_lines_to(file.path(fixture, "control.bed"), bed(sort(sample(0:49000, 200))))
call_into <- function(outdir) brenvik_call(chip, control, chrom_sizes = sizes, window_size = 10000,
                                           fragment_length = 100, outdir = outdir, name = "safe", fdr = 1,
                                           verbose = FALSE)

# Each name sits in a parent beside a directory that the name's prefix (up
# to a space or a shell word) would name, holding a user's file.  `run(name)`
# runs into it from the parent; `result` is the file it must leave there.
expect_hostile_names_safe <- function(names, run, result) {
  for (name in names) {
    parent <- tempfile("parent-")
    dir.create(file.path(parent, "results"), recursive = TRUE)
    mine <- write_lines_to(file.path(parent, "results", "mine.txt"), "keep")
    old <- setwd(parent)
    outcome <- error_of(run(name))
    setwd(old)
    what <- sprintf("outdir %s", deparse1(name))
    expect_identical(outcome, NA_character_, label = paste("the error of", what))
    expect_true(file.exists(mine), label = paste(what, "leaves the directory beside it alone"))
    expect_identical(list.files(parent, pattern = "^pwned"), character(0), label = paste("commands run by", what))
    expect_true(file.exists(file.path(parent, name, result)), label = paste(what, "holds", result))
    expect_identical(list.files(file.path(parent, name), pattern = "^[.]brenvik-(tmp|lock)", all.files = TRUE),
                     character(0), label = paste("temporary files or lock kept in", what))
  }
}

hostile <- c("results 2", "$(touch pwned-dollar)", "`touch pwned-tick`", "new\nline", "it's \"quoted\"",
             "caf\u00e9 r\u00e9sultats")

test_that("hostile output directory names run, hold the results and touch nothing else", {
  expect_hostile_names_safe(c(hostile, "a;touch pwned-semicolon"), call_into, "safe_peaks.narrowPeak")
  expect_identical(list.files(tempdir(), pattern = "^engine-"), character(0), label = "the engine's temporary files")
})

test_that("brenvik_run into hostile output directory names runs and touches nothing else", {
  prepared <- file.path(tempfile("prepared-"), "run")
  brenvik_prepare(chip, control, prepared, chrom_sizes = sizes, window_size = 10000, fragment_length = 100,
                  verbose = FALSE)
  expect_hostile_names_safe(hostile, function(name) brenvik_run(prepared, outdir = name, n_sims = 10, seed = 1,
                                                                 verbose = FALSE), "report.txt")
})

test_that("a run into an outdir in use is refused; a lock whose process is gone is taken over", {
  outdir <- tempfile("locked-")
  dir.create(file.path(outdir, ".brenvik-lock"), recursive = TRUE)
  writeLines(as.character(Sys.getpid()), file.path(outdir, ".brenvik-lock", "pid"))
  writeLines("brenvik_output_directory\t1", file.path(outdir, ".brenvik"))
  # The command and brenvik_run take the same lock.
  engine_run <- function() brenvik_run(outdir = outdir, read_length = 50, w_size = 1000, w_per_c = 1, min_cnum = 1,
                                       max_cnum = 1, eland_prefix = "s", eland_suffix = "", input_prefix = "c",
                                       input_suffix = "", sgr_prefix = "g", sgr_suffix = "", map_filename = "m",
                                       verbose = FALSE)
  expect_error(call_into(outdir), "is in use by another")
  expect_error(engine_run(), "is in use by another")
  expect_identical(sort(list.files(outdir, all.files = TRUE, no.. = TRUE)), c(".brenvik", ".brenvik-lock"),
                   label = "what refused runs left")
  gone <- system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote("cat(Sys.getpid())")), stdout = TRUE)
  writeLines(gone, file.path(outdir, ".brenvik-lock", "pid"))
  expect_identical(error_of(call_into(outdir)), NA_character_, label = "the error of a run over a stale lock")
  expect_false(file.exists(file.path(outdir, ".brenvik-lock")), label = "the lock after the run")
})

test_that("a directory of the user's own takes a run beside its files, never over them", {
  outdir <- tempfile("foreign-")
  notes <- write_lines_to(file.path(outdir, "notes.txt"), "my notes")
  expect_identical(error_of(call_into(outdir)), NA_character_, label = "the error of a run beside the user's files")
  mine <- write_lines_to(file.path(tempfile("foreign-"), "safe_peaks.narrowPeak"), "my own peaks")
  expect_error(call_into(dirname(mine)), "was not written by brenvik")
  expect_identical(c(readLines(notes), readLines(mine)), c("my notes", "my own peaks"), label = "the user's files")
})

test_that("a call never removes the engine's results put inside the run directory it kept", {
  outdir <- tempfile("kept-")
  brenvik_call(chip, control, chrom_sizes = sizes, window_size = 10000, fragment_length = 100, outdir = outdir,
               name = "safe", keep_run = TRUE, verbose = FALSE)
  brenvik_run(file.path(outdir, "safe_run"), n_sims = 10, seed = 1, verbose = FALSE)
  results <- file.path(outdir, "safe_run", "results")
  before <- tools::md5sum(file.path(results, result_files))
  expect_error(call_into(outdir), "safe_run holds results/, which brenvik did not write there", fixed = TRUE)
  expect_identical(tools::md5sum(file.path(results, result_files)), before, label = "the engine's results")
})

test_that("the command line and brenvik_run exclude each other through one kernel lock", {
  outdir <- tempfile("held-")
  holder <- hold_outdir(outdir, "other.txt") # as a call holds it
  prepared <- file.path(tempfile("prepared-"), "run")
  brenvik_prepare(chip, control, prepared, chrom_sizes = sizes, window_size = 10000, fragment_length = 100,
                  verbose = FALSE)
  engine_run <- function() brenvik_run(prepared, outdir = outdir, n_sims = 10, seed = 1, verbose = FALSE)
  expect_error(engine_run(), sprintf("its lock %s is held by process %d", file.path(outdir, ".brenvik-lock"),
                                     holder$get_pid()), fixed = TRUE)
  expect_error(call_into(outdir), "is in use by another brenvik run")
  holder$kill() # a killed holder leaves its lock file, which the kernel no longer holds
  holder$wait()
  expect_true(file.exists(file.path(outdir, ".brenvik-lock")))
  expect_identical(error_of(engine_run()), NA_character_, label = "the error of a run over a stale lock")
  expect_identical(error_of(call_into(outdir)), NA_character_, label = "the error of a call over a stale lock")
  expect_false(file.exists(file.path(outdir, ".brenvik-lock")), label = "the lock after the runs")
})

test_that("hostile paths and names are refused with an error naming them, and nothing is made", {
  place <- tempfile("hostile-")
  dir.create(place)
  dangling <- file.path(place, "dangling")
  file.symlink(file.path(place, "nowhere"), dangling)
  cases <- list(
    list(function() call_into(dangling), "is a symbolic link to"),
    list(function() brenvik_call(chip, control, chrom_sizes = sizes, outdir = file.path(place, "out"), name = "a\nb",
                                 verbose = FALSE), "'name' must not hold a tab, a newline"),
    list(function() brenvik_call(chip, control, chrom_sizes = sizes, outdir = file.path(place, "out"),
                                 name = strrep("n", 300), verbose = FALSE), "'name' is too long"),
    list(function() brenvik_call(place, control, chrom_sizes = sizes, outdir = file.path(place, "out"), verbose = FALSE),
         paste0("cannot open ", place, ": Is a directory")),
    list(function() brenvik_run(outdir = dangling, read_length = 50, w_size = 1000, w_per_c = 1, min_cnum = 1,
                                max_cnum = 1, eland_prefix = "s", eland_suffix = "", input_prefix = "c",
                                input_suffix = "", sgr_prefix = "g", sgr_suffix = "", map_filename = "m",
                                verbose = FALSE), "is a symbolic link to"))
  for (case in cases) {
    expect_match(error_of(case[[1]]()), case[[2]], fixed = TRUE)
    expect_identical(list.files(place, all.files = TRUE, no.. = TRUE), "dangling", label = case[[2]])
  }
})
