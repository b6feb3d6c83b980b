# Reading the engine's report: 0-based starts, exclusive ends, numbers as the
# engine prints them, -log10 exact below the double range.

test_that("a result directory reads back as a data frame of regions", {
  f <- rundir_fixture()
  result <- brenvik_read_results(result_fixture(f$rundir))
  expect_identical(names(result), c("chr", "start", "end", "tags", "control", "enrichment", "excess", "pvalue",
                                    "qvalue", "neg_log10_p", "neg_log10_q"))
  expect_identical(result$chr, c("chr3", "chr1", "chr1", "chr2"), label = "chromosomes in report order")
  expect_identical(result$start, c(100L, 1000L, 5000L, 10L), label = "0-based starts")
  expect_identical(result$end, c(200L, 1100L, 5100L, 21L), label = "ends one past the last base")
  expect_identical(result$tags, c(20000L, 12L, 4L, 0L))
  expect_identical(result$control, c(1L, 3L, 1L, 1L))
  expect_identical(result$excess, c(19999L, 9L, 3L, -1L))
  expect_identical(result$enrichment, c(20000, 4.8, Inf, NaN), label = "enrichment with inf and -nan")
  expect_identical(result$pvalue, c(0, 0, 0.1875, 1), label = "p-values as doubles (1.5e-400 underflows)")
  expect_equal(result$neg_log10_p, c(Inf, 400 - log10(1.5), -log10(0.1875), 0), label = "-log10 p from the text")
  expect_equal(result$neg_log10_q, c(Inf, 399 - log10(2.5), -log10(1.8), NaN), label = "-log10 q from the text")
  expect_identical(attr(result, "run")$rundir, f$rundir, label = "settings read back with the result")
  expect_s3_class(result, "brenvik_result")
  expect_true(any(grepl("4 regions", capture.output(print(result)))), label = "printed summary")
})

test_that("a damaged report is an error that says where, an empty one a result without rows", {
  bad_reports <- list(
    list(c("Chr\tStart\tStop", report_rows[1]), "does not start with the engine's header line"),
    list(c(report_header, report_rows[1], "chr1\t5\t9\t1\t1\t1\t0\t0.5"),
         "line 3: expected 9 tab-separated fields, found 8"),
    list(c(report_header, sub("1000", "1e3x", report_rows[2])), "start '1e3x' is not a whole number"),
    list(c(report_header, sub("0.1875", "n/a", report_rows[3])), "not a number: 'n/a'"))
  for (case in bad_reports) {
    path <- write_lines_to(tempfile(fileext = ".txt"), case[[1]])
    expect_error(brenvik:::read_report(path), case[[2]], fixed = TRUE)
  }
  empty <- brenvik:::read_report(write_lines_to(tempfile(), character(0)))
  expect_identical(nrow(empty), 0L)
  expect_identical(names(empty), c("chr", "start", "end", "tags", "control", "enrichment", "excess", "pvalue",
                                   "qvalue", "neg_log10_p", "neg_log10_q"))
})

test_that("the scored regions are the all-regions file's lines after its header", {
  scored <- write_lines_to(tempfile(), c("Chr\tStart", sprintf("chr1\t%d", 1:7)))
  counts <- vapply(c(scored, write_lines_to(tempfile(), "Chr\tStart"), write_lines_to(tempfile(), character(0))),
                   brenvik:::count_scored, 0L, USE.NAMES = FALSE)
  expect_identical(counts, c(7L, 0L, 0L))
})

test_that("the threshold range follows the depth of the deepest contig in the engine's slots", {
  # d = reads x fragment / size, max(20, ceiling(d + 5 sqrt(d) + 10)); a deep
  # contig outside the engine's slots does not count.
  contigs_of <- function(reads, sizes)
    data.frame(stem = c("chr1", "chr2", "contig3"), length = c(sizes, 1000), chip_reads = c(reads, 1e9))
  depth_cases <- list(
    list(reads = c(20000, 10000), sizes = c(2e8, 1e8), min = 2L, expected = 20L),   # d = 0.02
    list(reads = c(16e6, 1e6), sizes = c(2e8, 1e8), min = 2L, expected = 46L),      # d = 16: 16 + 20 + 10
    list(reads = c(0, 4.5e6), sizes = c(2e8, 1e8), min = 2L, expected = 34L),       # d = 9 on the second: 9 + 15 + 10
    list(reads = c(0, 0), sizes = c(2e8, 1e8), min = 25L, expected = 25L))          # never below min_thresh
  for (case in depth_cases)
    expect_identical(brenvik:::depth_max_thresh(contigs_of(case$reads, case$sizes), 200L, case$min), case$expected,
                     label = sprintf("max_thresh for reads %s", paste(case$reads, collapse = ",")))
})

test_that("a printed result shows its first ten regions and counts the rest", {
  shown <- function(n) capture.output(print(brenvik:::new_result(data.frame(chr = "chr1", start = seq_len(n),
                                                                             end = seq_len(n) + 1L), list())))
  expect_false(any(grepl("more", shown(10L))), label = "ten regions: none more")
  expect_identical(sum(grepl("^\\.\\.\\. 1 more$", shown(11L))), 1L)
})
