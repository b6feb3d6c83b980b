# A fatal engine error becomes an R error with the engine's message; the
# session goes on and the output directory holds no result of the failed run
# (an earlier run's stays as it was).

test_that("an engine error is an R error and leaves no result of its own or temporary directory behind", {
  f <- coverage_fixture()
  write_lines_to(file.path(f$rundir, "mappability.txt"), "chr1\t0\t1000")
  outdir <- file.path(f$dir, "failed")
  write_lines_to(file.path(outdir, "report.txt"), "a user's own report")
  expect_error(brenvik_run(f$rundir, outdir = outdir, seed = 1, verbose = FALSE), "exists and was not written by brenvik")
  expect_identical(readLines(file.path(outdir, "report.txt")), "a user's own report", label = "a user's file")
  writeLines(c("brenvik_output_directory\t1", "report.txt"), file.path(outdir, ".brenvik"))
  write_lines_to(file.path(outdir, "report.txt"), "left from an earlier run")
  # The engine's child, ended by the error before R could tidy up, leaves no
  # temporary directory where the session's child processes keep theirs.
  children_tmp <- tempfile("children-tmp-")
  dir.create(children_tmp)
  session_tmp <- Sys.getenv("TMPDIR")
  Sys.setenv(TMPDIR = children_tmp)
  message <- error_of(brenvik_run(f$rundir, outdir = outdir, seed = 1, verbose = FALSE))
  Sys.setenv(TMPDIR = session_tmp)
  expect_identical(message, sprintf("the engine failed: Error opening file %s. Program exiting.",
                                    file.path(normalizePath(f$rundir), "chip", "chr1.txt")))
  expect_identical(list.files(outdir, all.files = TRUE, no.. = TRUE), c(".brenvik", "report.txt"),
                   label = "files left in outdir")
  expect_identical(readLines(file.path(outdir, "report.txt")), "left from an earlier run", label = "the earlier report")
  expect_identical(list.files(children_tmp, all.files = TRUE, no.. = TRUE), character(0),
                   label = "files left by the failed engine process")
})
