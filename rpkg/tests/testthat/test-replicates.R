# brenvik_call with replicates: a list of samples becomes one -t each, the
# reproducible set comes back with its IDR and the figures of the analysis,
# and the ranks of the two replicates are drawn.

sim <- brenvik_simulate(tempfile("replicates-sim-"), seed = 3)
reads <- readLines(sim$chip)
halves <- file.path(tempdir(), c("rep1.bed", "rep2.bed"))
writeLines(reads[c(TRUE, FALSE)], halves[1])
writeLines(reads[c(FALSE, TRUE)], halves[2])

# brenvik_call's defaults, with the values given.
arguments_of <- function(...) {
  defaults <- lapply(formals(brenvik_call), function(v) if (is.call(v) || is.symbol(v)) NULL else v)
  call_arguments(utils::modifyList(defaults, list(outdir = "out", name = "x", ...)))
}

test_that("each element of a chip list is one -t, and replicates asks for the analysis", {
  args <- arguments_of(chip = list(c("a.bam", "b.bam"), "c.bam"), control = list("i1.bam", "i2.bam"),
                       replicates = TRUE, idr = 0.01)
  expect_identical(args[1:10], c("call", "-t", "a.bam", "b.bam", "-t", "c.bam", "-c", "i1.bam", "-c", "i2.bam"))
  expect_true("--replicates" %in% args)
  expect_identical(args[match("--idr", args) + 1L], "0.01")
  plain <- arguments_of(chip = c("a.bam", "b.bam"), control = "i.bam")
  expect_identical(plain[1:5], c("call", "-t", "a.bam", "b.bam", "-c"))
  expect_false("--replicates" %in% plain)
  expect_error(arguments_of(chip = list(), control = "i.bam"), "'chip' must")
})

test_that("the reproducible set comes back with its IDR, the figures and the picture of the ranks", {
  outdir <- tempfile("replicates-")
  result <- brenvik_call(as.list(halves), sim$control, chrom_sizes = sim$chrom_sizes, outdir = outdir, name = "x",
                         replicates = TRUE, verbose = FALSE)
  run <- attr(result, "run")
  expect_gt(nrow(result), 0)
  expect_true(all(result$idr <= 0.05))
  expect_true(all(result$idr <= result$local_idr + 1e-12))
  expect_identical(as.numeric(nrow(result)), run$idr_nt)
  for (key in c("idr_np", "idr_rescue_ratio", "idr_self_consistency_ratio")) expect_true(is.numeric(run[[key]]), label = key)
  expect_identical(run$idr_fit, "separated")  # a word, "unseparated" where a pair's fit cannot tell peaks from noise
  expect_true(file.exists(run$files$idr_pairs))
  expect_true("idr" %in% available_panels(result))
  pictures <- brenvik_report(outdir, "x")
  expect_true(file.exists(pictures[["idr"]]))
  expect_error(brenvik_call(halves[1], sim$control, chrom_sizes = sim$chrom_sizes, outdir = tempfile(),
                            replicates = TRUE, verbose = FALSE), "two or more -t")
})
