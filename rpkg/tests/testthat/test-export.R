# Peak files: positions as in the result, -log10 columns bounded and defined,
# one name per region, numbers written as write.table writes them.

test_that("narrowPeak and BED files carry every region with bounded, defined columns", {
  f <- rundir_fixture()
  result <- brenvik_read_results(result_fixture(f$rundir))
  np_file <- write_narrowpeak(result, tempfile(fileext = ".narrowPeak"))
  np <- read.delim(np_file, header = FALSE, colClasses = c("character", rep("numeric", 2), "character",
                   "numeric", "character", rep("numeric", 4)))
  expect_identical(ncol(np), 10L)
  expect_identical(np$V1, result$chr)
  expect_identical(as.integer(np$V2), result$start)
  expect_identical(as.integer(np$V3), result$end)
  expect_identical(anyDuplicated(np$V4), 0L, label = "duplicated peak names")
  expect_true(all(np$V5 >= 0 & np$V5 <= 1000 & np$V5 == round(np$V5)), label = "scores whole, 0 to 1000")
  expect_identical(np$V5[1:2], c(1000, 1000), label = "capped scores of the most significant regions")
  expect_identical(np$V6, rep(".", 4), label = "strand")
  expect_identical(np$V7, c(20000, 4.8, -1, -1), label = "signal value: enrichment, -1 where not finite")
  expect_equal(np$V8, c(4951, signif(400 - log10(1.5), 6), signif(-log10(0.1875), 6), 0),
               label = "pValue column: underflow bound, exact logarithm")
  expect_equal(np$V9, c(4951, signif(399 - log10(2.5), 6), 0, -1),
               label = "qValue column: q above 1 counts as 1, undefined is -1")
  expect_identical(np$V10, rep(-1, 4), label = "unknown summits")
  bed <- read.delim(write_bed(result, tempfile(fileext = ".bed")), header = FALSE, colClasses = "character")
  expect_identical(unname(as.matrix(bed)),
                   unname(as.matrix(read.delim(np_file, header = FALSE, colClasses = "character")[, 1:6])),
                   label = "BED against the first six narrowPeak columns")
})

test_that("peak file numbers are written as write.table writes them", {
  awkward <- data.frame(chr = "chr1", start = 0:5, end = 1:6,
                        enrichment = c(1e5, 1e-4, 123456, NaN, -Inf, 0.1 + 0.2),
                        neg_log10_p = c(1e5, 1e-4, 3e-300, NaN, Inf, 7.25), neg_log10_q = c(0, 1, 2, 3, NA, 1 / 3),
                        stringsAsFactors = FALSE)
  by_table <- tempfile()
  write.table(data.frame(awkward$chr, awkward$start, awkward$end, sprintf("peak_%d", 1:6),
                         brenvik:::peak_scores(awkward$neg_log10_p), ".",
                         signif(ifelse(is.finite(awkward$enrichment), awkward$enrichment, -1), 6),
                         brenvik:::peak_file_log10(awkward$neg_log10_p),
                         brenvik:::peak_file_log10(awkward$neg_log10_q), -1L),
              by_table, sep = "\t", quote = FALSE, row.names = FALSE, col.names = FALSE)
  expect_identical(readLines(write_narrowpeak(awkward, tempfile())), readLines(by_table))
  expect_identical(readLines(write_narrowpeak(awkward[0, ], tempfile())), character(0), label = "no regions")
  both <- tempfile(c("np-", "bed-"))
  brenvik:::write_peak_files(awkward, both[1], both[2])
  expect_identical(lapply(both, readLines), list(readLines(by_table), readLines(write_bed(awkward, tempfile()))),
                   label = "a run's two peak files against those written one by one")
})

test_that("export refuses tables that are not results", {
  expect_error_starting(write_bed(data.frame(x = 1), tempfile()), "'result' must be a result")
  expect_error_starting(write_narrowpeak(data.frame(x = 1), tempfile()), "'result' must be a result")
})
