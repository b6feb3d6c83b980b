# Coverage read back from a run directory, and the plots drawn from it (a
# call's own tracks are drawn in test-tracks.R).

height_at <- function(s, x) s$y[max(which(s$x <= x))]

test_that("control and ChIP coverage are the steps of the run directory's files", {
  f <- coverage_fixture()
  steps <- brenvik:::control_steps(f$rundir, "chr1", 0, 400, 50)
  expect_identical(vapply(c(99, 100, 149, 150, 269, 270, 319, 320), function(x) height_at(steps, x), 0),
                   c(0, 1, 1, 0, 0, 1, 1, 0), label = "control coverage of forward and reverse fragments")
  signal <- brenvik:::signal_steps(f$rundir, "chr1", 950, 1200)
  expect_identical(vapply(c(950, 999, 1000, 1099, 1100), function(x) height_at(signal, x), 0), c(2, 2, 5, 5, 0),
                   label = "signal coverage from change points, height in force at the start first")
})

test_that("the region plot draws the coverage, the control at the ChIP's depth, the calls and a legend for each mark", {
  f <- coverage_fixture()
  result <- brenvik_read_results(f$result_dir)
  empty <- brenvik:::new_result(brenvik:::read_report(write_lines_to(tempfile(), character(0))), list())
  chr1_result <- brenvik:::new_result(cbind(result[result$chr == "chr1", ], summit = c(1050L, 5050L)),
                                      list(rundir = f$rundir, name = "s1"))
  grDevices::pdf(NULL)
  d <- attr(brenvik_plot_region(chr1_result, chr = "chr1", start = 0, end = 1200), "drawn")
  drew_nothing <- tryCatch({ plot(empty); TRUE }, error = function(e) FALSE)
  grDevices::dev.off()
  expect_true(drew_nothing, label = "a result without regions draws a notice")
  expect_identical(d$title, "chr1:0-1,200")
  expect_identical(d$sample, "s1")
  expect_identical(d$scale, 2, label = "4 ChIP reads kept against 2 control reads")
  expect_identical(max(d$control$y), 2, label = "one control fragment at a time, at the ChIP's depth")
  expect_identical(vapply(c(950, 1050), function(x) height_at(d$chip, x), 0), c(2, 5))
  expect_identical(d$peaks$start, 1000L, label = "the call inside the window, not the one at 5000")
  expect_identical(d$summits, 1050L)
  expect_identical(d$legend, c("ChIP pileup", "control at ChIP depth (x 2)", "called regions", "summits"))
  expect_error_starting(brenvik_plot_region(empty, rundir = f$rundir), "'chr' is needed")
  expect_error_starting(brenvik_plot_region(data.frame(x = 1)), "'result' must be a result")
  no_tracks <- brenvik:::new_result(result, list(files = list(narrowpeak = "x_peaks.narrowPeak")))
  expect_error_starting(brenvik_plot_region(no_tracks), "'result' has no coverage tracks to draw")
})
