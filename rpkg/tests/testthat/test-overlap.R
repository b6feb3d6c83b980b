# Overlap of region sets (0-based half-open), which the demo's recall and
# precision rest on.

regions <- function(chr, start, end) data.frame(chr = chr, start = start, end = end, stringsAsFactors = FALSE)

test_that("a region overlaps a set when it shares a base with one of its regions", {
  b <- regions(c("chr1", "chr1", "chr2"), c(100, 150, 500), c(1000, 200, 600))
  overlap_cases <- list(
    list(regions("chr1", 1000, 1100), FALSE),  # touches the end of 100-1000 only
    list(regions("chr1", 50, 101), TRUE),      # shares base 100
    list(regions("chr1", 900, 950), TRUE),     # inside the long region that starts before the short one
    list(regions("chr1", 0, 100), FALSE),
    list(regions("chr2", 550, 551), TRUE),
    list(regions("chr3", 100, 200), FALSE))
  for (case in overlap_cases)
    expect_identical(brenvik:::overlaps_any(case[[1]], b), case[[2]],
                     label = sprintf("overlap of %s:%d-%d", case[[1]]$chr, case[[1]]$start, case[[1]]$end))
  expect_identical(brenvik:::overlaps_any(regions("chr1", 1, 2), b[0, ]), FALSE, label = "overlap of an empty set")
  score <- brenvik:::recall_precision(regions(c("chr1", "chr1"), c(120, 5000), c(160, 5100)), b)
  expect_identical(c(score$recall, score$precision), c(2 / 3, 1 / 2))
})

test_that("a set given out of order overlaps as in order, and a BED file's regions skip its other lines", {
  b <- regions(c("chr1", "chr1"), c(500, 100), c(600, 200))
  expect_identical(brenvik:::overlaps_any(regions(c("chr1", "chr1"), c(120, 550), c(130, 560)), b), c(TRUE, TRUE))
  path <- tempfile(fileext = ".bed")
  writeLines(c("track name=truth", "browser position chr1:1-100", "# planted", "", "chr1 10 20", "chr2\t5\t9\tsite"), path)
  expect_identical(brenvik:::read_bed_regions(path), regions(c("chr1", "chr2"), c(10L, 5L), c(20L, 9L)))
})
