# The data behind the pictures, from small records made here: what each
# panel would draw is checked, not the pixels.

# Each picture drawn on a device that keeps nothing; what it drew.
drawn_data <- function(x, panel) {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  brenvik:::draw_panel(x, panel)
}

test_that("the IDR picture shows each pair's ranks, the strongest first, and marks those kept", {
  path <- tempfile("idr-picture-", fileext = ".tsv")
  writeLines(c("contig\tstart\tend\trep1_rank\trep2_rank\tlocal_idr\tidr",
               "chr1\t100\t200\t3\t2\t0.001\t0.01",
               "chr1\t500\t600\t1\t3\t0.04\t0.05",
               "chr2\t100\t300\t2\t1\t0.5\t0.2"), path)
  x <- brenvik:::new_result(data.frame(chr = character(0)),
                            list(name = "s", idr = 0.05, idr_nt = 2, idr_np = 3, files = list(idr_pairs = path)))
  expect_true("idr" %in% brenvik:::available_panels(x))
  d <- drawn_data(x, "idr")
  expect_identical(d$ranks, list(rep1_rank = c(1, 3, 2), rep2_rank = c(2, 1, 3)))
  expect_identical(d$labels, c("rep1", "rep2"))
  expect_identical(d$kept, c(TRUE, TRUE, FALSE), label = "the peak at the threshold kept")
  expect_identical(d$idr, c(0.01, 0.05, 0.2))
})

test_that("the p-value picture marks the weakest region called, one at the FDR exactly included", {
  regions <- data.frame(chr = "chr1", start = c(0, 100, 200, 300), end = c(50, 150, 250, 350),
                        neg_log10_p = c(10, 4, 2.5, 1), neg_log10_q = c(8, 2, -log10(0.05), 0.5))
  d <- drawn_data(brenvik:::new_result(regions, list(name = "s", fdr = 0.05)), "p_values")
  expect_identical(d$values, regions$neg_log10_p)
  expect_identical(d$cutoff, 2.5)
})

test_that("the cross-correlation picture's axis starts at the curve's lowest point, its scores as recorded", {
  run <- list(name = "s", cross_correlation = "100:0.2,150:0.35,200:0.25", fragment_length_used = 150,
              nsc = 1.75, rsc = 0)
  d <- drawn_data(brenvik:::new_result(data.frame(chr = character(0)), run), "cross_correlation")
  expect_identical(d$profile, data.frame(x = c(100, 150, 200), y = c(0.2, 0.35, 0.25)))
  expect_identical(d$ylim[1L], 0.2)
  expect_gt(d$ylim[2L], 0.35)
  expect_identical(d$scores, "NSC 1.75, RSC undefined", label = "a score of 0 has nothing to divide by")
  one_point <- brenvik:::new_result(data.frame(chr = character(0)), list(cross_correlation = "150:0.35", fragment_length_used = 150))
  expect_false("cross_correlation" %in% brenvik:::available_panels(one_point), label = "one point is no curve")
})

test_that("a header's numbers become numbers and its words stay words", {
  run <- brenvik:::header_values(c("fdr\t0.05", "calls\t12", "name\tInf", "genome\tnan", "rescue\t1e3"))
  expect_identical(run[c("fdr", "calls", "rescue")], list(fdr = 0.05, calls = 12, rescue = 1000))
  expect_identical(run[c("name", "genome")], list(name = "Inf", genome = "nan"))
})

test_that("the FDR picture counts the calls on a log scale unless one count is 0", {
  for (case in list(list(grid = "0.01:3,0.05:8,1:40", log = "xy"), list(grid = "0.01:0,0.05:8,1:40", log = "x"))) {
    run <- list(name = "s", calls_at_fdr = case$grid, fdr = 0.05, calls = 8)
    d <- drawn_data(brenvik:::new_result(data.frame(chr = character(0)), run), "fdr")
    expect_identical(d$log, case$log, label = case$grid)
  }
})

test_that("the header's contig lines give each contig's name as written and its length", {
  run <- brenvik:::header_values(c("calls\t2", "contig\tchr1\t249250621", "contig\todd\\tname\\\\x\t1000"))
  expect_identical(run$contigs, data.frame(name = c("chr1", "odd\tname\\x"), length = c(249250621, 1000)))
})
