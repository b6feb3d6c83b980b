# The built-in demo end to end through the installed package: simulated
# reads, the call, recall and precision against the planted regions, the
# plots; and the engine's own entry on the run directory the demo kept.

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

test_that("the demo's result is in genome order, well formed and written to its directory", {
  expect_gt(nrow(result), 0)
  contig_rank <- match(result$chr, run$contigs$name)
  expect_false(is.unsorted(contig_rank * 1e10 + result$start), label = "regions out of genome order")
  expect_true(all(result$end > result$start), label = "every region at least one base long")
  narrowpeak <- read.delim(run$files$narrowpeak, header = FALSE)
  expect_identical(nrow(narrowpeak), nrow(result))
  expect_identical(narrowpeak$V2, result$start)
  expect_true(all(result$summit >= result$start & result$summit < result$end), label = "summits in their regions")
  expect_identical(narrowpeak$V10, result$summit - result$start, label = "narrowPeak summit offsets")
  expect_identical(brenvik_read_results(run$outdir)$name, result$name, label = "regions read back")
})

test_that("the engine's entry on the kept run directory: same seed, same regions; its cut-off", {
  engine <- brenvik_run(run$files$run, outdir = tempfile("rpkg-engine-"), seed = 1, verbose = FALSE)
  again <- brenvik_run(run$files$run, outdir = tempfile("rpkg-again-"), seed = 1, verbose = FALSE)
  expect_gt(nrow(engine), 0)
  expect_identical(regions_of(again), regions_of(engine))
  # The cut lies halfway between two printed q-values, clear of their rounding.
  qs <- sort(unique(engine$qvalue))
  cut <- mean(qs[length(qs) %/% 2 + 0:1])
  strict <- brenvik_run(run$files$run, outdir = tempfile("rpkg-strict-"), seed = 1, qvalue = cut, verbose = FALSE)
  expect_identical(located(strict), located(engine[engine$qvalue <= cut, ]))
})
