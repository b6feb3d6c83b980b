# Coverage read back from a run directory, and the plots drawn from it.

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

test_that("the summary and region plots draw into non-empty images", {
  f <- coverage_fixture()
  result <- brenvik_read_results(f$result_dir)
  empty <- brenvik:::new_result(brenvik:::read_report(write_lines_to(tempfile(), character(0))), list())
  chr1_result <- brenvik:::new_result(result[result$chr == "chr1", ], list(rundir = f$rundir))
  draws <- list(summary = function() plot(result), empty = function() plot(empty),
                region = function() brenvik_plot_region(chr1_result, flank = 100))
  for (what in names(draws)) {
    png_file <- tempfile(fileext = ".png")
    png(png_file, width = 600, height = 300)
    draws[[what]]()
    dev.off()
    expect_gt(file.size(png_file), 1000, label = paste("size of the", what, "plot"))
  }
  expect_error_starting(brenvik_plot_region(empty, rundir = f$rundir), "'chr' is needed")
  expect_error_starting(brenvik_plot_region(data.frame(x = 1)), "'result' must be a result")
})
