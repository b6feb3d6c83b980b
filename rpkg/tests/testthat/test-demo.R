# The built-in demo end to end through the installed package: simulated
# reads, preparation, the engine in its child process, recall and precision
# against the planted regions, the plots; and the seed makes a run
# reproducible.

regions_of <- function(x) {
  attr(x, "run") <- NULL
  as.data.frame(x)
}

outdir <- tempfile("rpkg-demo-")
demo <- brenvik_demo(outdir, seed = 1, verbose = FALSE)
result <- demo$result
run <- attr(result, "run")

test_that("the demo finds the planted regions and draws its plots", {
  expect_gte(demo$recall, 0.9)
  expect_gte(demo$precision, 0.9)
  truth <- read.delim(file.path(outdir, "data", "truth.bed"), header = FALSE)
  expect_identical(demo$truth, nrow(truth), label = "planted regions measured")
  for (png_file in c("summary.png", "top_region.png"))
    expect_gt(file.size(file.path(outdir, png_file)), 1000, label = paste("size of", png_file))
})

test_that("the demo's result is ranked, well formed and written to its directory", {
  expect_true(run$regions_scored >= nrow(result) && nrow(result) > 0, label = "scored regions in the result")
  expect_false(is.unsorted(result$pvalue[result$pvalue > 0]), label = "unsorted p-values")
  expect_true(all(result$end > result$start), label = "every region at least one base long")
  narrowpeak <- read.delim(file.path(run$outdir, "peaks.narrowPeak"), header = FALSE)
  expect_identical(nrow(narrowpeak), nrow(result))
  expect_identical(narrowpeak$V2, result$start)
  expect_true(all(result$summit >= result$start & result$summit < result$end), label = "summits in their regions")
  expect_identical(narrowpeak$V10, result$summit - result$start, label = "narrowPeak summit offsets")
  expect_identical(brenvik_read_results(run$outdir)$pvalue, result$pvalue, label = "p-values read back")
})

test_that("the same seed gives the same regions and the q-value cut-off keeps those at or below it", {
  again <- brenvik_run(run$rundir, outdir = tempfile("rpkg-again-"), seed = 1, verbose = FALSE)
  expect_identical(regions_of(again), regions_of(result))
  # The cut lies halfway between two printed q-values, clear of their rounding.
  qs <- sort(unique(result$qvalue))
  cut <- mean(qs[length(qs) %/% 2 + 0:1])
  strict <- brenvik_run(run$rundir, outdir = tempfile("rpkg-strict-"), seed = 1, qvalue = cut, verbose = FALSE)
  expect_identical(located(strict), located(result[result$qvalue <= cut, ]))
})
