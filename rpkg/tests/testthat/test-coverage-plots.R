# Coverage read back from a run directory, the summits found on it, and the
# plots drawn from it.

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

test_that("a summit is the middle of the first highest stretch of its region", {
  f <- coverage_fixture()
  signal_prefix <- file.path(f$rundir, "signal", "")
  summit_regions <- data.frame(chr = c("chr1", "chr1", "chr1", "chr1", "chr2"),
                               start = c(1000L, 950L, 850L, 1090L, 5L), end = c(1100L, 1050L, 960L, 1200L, 50L),
                               stringsAsFactors = FALSE)
  expect_identical(brenvik:::region_summits(summit_regions, signal_prefix, ".sgr"),
                   c(1049L,  # height 5 over 1000-1099
                     1024L,  # height 5 over 1000-1049 beats 2 over 950-999
                     929L,   # height 2 over 900-959 beats 0 before 900
                     1094L,  # height 5 over 1090-1099 beats 0 after 1100
                     NA))    # no signal track for chr2

  # The offsets go into narrowPeak and come back from it.
  summit_regions$summit <- c(1049L, 1024L, 929L, 1094L, NA)
  summit_regions[c("neg_log10_p", "neg_log10_q", "enrichment")] <- 1
  np <- write_narrowpeak(summit_regions, file.path(f$result_dir, "peaks.narrowPeak"))
  expect_identical(read.delim(np, header = FALSE)$V10, c(49L, 74L, 79L, 4L, -1L), label = "narrowPeak summit offsets")
  writeLines(c(report_header, sprintf("%s\t%d\t%d\t5\t1\t5\t4\t0.01\t0.05", summit_regions$chr,
                                      summit_regions$start, summit_regions$end - 1L)),
             file.path(f$result_dir, "report.txt"))
  expect_identical(brenvik_read_results(f$result_dir)$summit, summit_regions$summit,
                   label = "summits read back from the peak file")
})

test_that("summits agree with coverage taken base by base", {
  # A shuffled track of 40 change points (no two in a row of one height) and
  # regions anywhere around it.
  f <- coverage_fixture()
  set.seed(3)
  track_positions <- sort(sample(0:3000, 40))
  track_heights <- integer(40)
  for (i in seq_along(track_heights))
    track_heights[i] <- sample(setdiff(0:6, if (i > 1L) track_heights[i - 1L]), 1L)
  shuffled <- sample(40)
  write_lines_to(file.path(f$rundir, "signal", "chr3.sgr"),
                 sprintf("chr3\t%d\t%d", track_positions[shuffled], track_heights[shuffled]))
  base_summit <- function(start, end) {
    bases <- start:(end - 1L)
    in_force <- findInterval(bases, track_positions)
    height <- ifelse(in_force == 0L, 0L, track_heights[pmax(in_force, 1L)])
    top <- which(height == max(height))
    run <- top[seq_len(which.max(diff(c(top, Inf)) > 1))] # the first stretch at the top height
    as.integer((bases[run[1L]] + bases[run[length(run)]]) %/% 2L)
  }
  random_regions <- data.frame(chr = "chr3", start = sample(0:3100, 60), stringsAsFactors = FALSE)
  random_regions$end <- random_regions$start + sample(c(1:5, 50:400), 60, replace = TRUE)
  expect_identical(brenvik:::region_summits(random_regions, file.path(f$rundir, "signal", ""), ".sgr"),
                   mapply(base_summit, random_regions$start, random_regions$end))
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
})
