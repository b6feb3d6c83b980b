# The cut-off of a call as R reads it back: a small FDR in full, a p-value
# cut-off in place of the FDR, and the genome's contigs from the header.

sim <- brenvik_simulate(tempfile("cutoff-sim-"), seed = 2)
call_with <- function(...) brenvik_call(sim$chip, sim$control, chrom_sizes = sim$chrom_sizes, fragment_length = 200,
                                        verbose = FALSE, ...)

test_that("a small FDR is read and printed as given", {
  strict <- call_with(fdr = 1e-7)
  expect_identical(attr(strict, "run")$fdr, 1e-7)
  expect_match(paste(utils::capture.output(print(strict)), collapse = "\n"), "at q <= 1e-07", fixed = TRUE)
})

test_that("pvalue calls the regions at p <= P, whatever fdr says", {
  everything <- call_with(fdr = 1)
  by_p <- call_with(pvalue = 1e-3, fdr = 1e-9)
  run <- attr(by_p, "run")
  expect_identical(run$pvalue, 1e-3)
  expect_identical(run$cutoff, "p <= 0.001")
  expected <- everything[everything$neg_log10_p >= 3, c("chr", "start", "end")]
  expect_gt(nrow(expected), sum(everything$neg_log10_q >= 3))  # a cut on q would show
  expect_equal(as.data.frame(by_p)[, c("chr", "start", "end")], as.data.frame(expected), ignore_attr = TRUE)
})

test_that("the header's contigs are the genome's, in its order", {
  sizes <- utils::read.delim(sim$chrom_sizes, header = FALSE, col.names = c("name", "length"))
  expect_equal(attr(call_with(), "run")$contigs, sizes, ignore_attr = TRUE)
})
