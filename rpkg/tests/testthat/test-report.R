# The pictures of a call: each drawn from the call's table and the record in
# its header, written by brenvik_report as PNG files beside the results, and
# left out where the record lacks their data.

sim <- brenvik_simulate(tempfile("report-sim-"), seed = 3)
is_png <- function(path) identical(readBin(path, "raw", 8L), as.raw(c(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a)))
all_panels <- c("chromosomes", "p_values", "widths", "cross_correlation", "fdr")

outdir <- tempfile("report-call-")
result <- brenvik_call(sim$chip, sim$control, chrom_sizes = sim$chrom_sizes, outdir = outdir, name = "s1",
                       verbose = FALSE)
run <- attr(result, "run")

test_that("the header records the profile and the calls at each FDR cut-off as the pictures read them", {
  profile <- brenvik:::header_pairs(run$cross_correlation)
  expect_identical(profile$x, as.numeric(seq_len(nrow(profile))))
  top <- profile$x[which.max(stats::filter(profile$y, rep(1 / 21, 21)))]
  expect_lt(abs(top - run$fragment_length_used), 0.2 * run$fragment_length_used)
  grid <- brenvik:::header_pairs(run$calls_at_fdr)
  expect_identical(grid$y[grid$x == run$fdr], as.numeric(nrow(result)), label = "calls at the call's own cut-off")
  expect_identical(grid$y[grid$x == 1], as.numeric(run$candidates), label = "every candidate at 1")
  expect_false(is.unsorted(grid$y), label = "calls never fall as the cut-off rises")
})

test_that("brenvik_report writes every picture as a PNG beside the results and returns their paths", {
  paths <- brenvik_report(outdir)
  expect_identical(names(paths), all_panels)
  expect_identical(unname(dirname(paths)), rep(normalizePath(outdir), length(paths)))
  expect_identical(unname(basename(paths)), paste0("s1_", all_panels, ".png"))
  for (p in paths) {
    expect_true(is_png(p), label = p)
    expect_gt(file.size(p), 5000, label = p)
  }
  expect_identical(brenvik_report(outdir, name = "s1"), paths)
})

test_that("pictures without their data are left out, and asking for one says why", {
  given <- brenvik_call(sim$chip, sim$control, chrom_sizes = sim$chrom_sizes, fragment_length = 200, fdr = 1e-300,
                        outdir = tempfile("report-given-"), verbose = FALSE)
  expect_identical(nrow(given), 0L)
  expect_identical(brenvik:::available_panels(given), "fdr", label = "no regions, no estimated fragment length")
  expect_error_starting(plot(given, which = "cross_correlation"), "'which' names pictures this result has no data for")
  expect_error_starting(plot(result, which = "heights"), "'which' must name pictures among")
  empty_dir <- tempfile("report-empty-")
  dir.create(empty_dir)
  expect_error_starting(brenvik_report(empty_dir), sprintf("'%s' holds no finished result", empty_dir))
})

# Each picture drawn on a device that keeps nothing: what it drew, and the
# axes it left.
drawn <- function(x, panel) {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  d <- brenvik:::draw_panel(x, panel)
  list(d = d, usr = par("usr"))
}

test_that("each picture draws the call's own figures, names the sample and keeps its data inside the axes", {
  contigs <- utils::read.delim(sim$chrom_sizes, header = FALSE)$V1
  pictures <- lapply(stats::setNames(all_panels, all_panels), function(p) drawn(result, p))
  for (p in all_panels) expect_identical(pictures[[p]]$d$sample, "s1", label = paste("the sample named in", p))
  counts <- pictures$chromosomes$d$counts
  expect_identical(names(counts), contigs, label = "contigs in the genome's order")
  expect_identical(as.vector(counts), as.vector(table(factor(result$chr, levels = contigs))))
  p <- pictures$p_values
  expect_identical(p$d$values, result$neg_log10_p)
  expect_true(p$usr[1] <= min(p$d$values) && p$usr[2] >= max(p$d$values), label = "the p-value axis holds every region")
  expect_identical(p$d$cutoff, min(result$neg_log10_p[result$neg_log10_q >= -log10(run$fdr)]),
                   label = "the cut-off at the weakest call")
  expect_identical(pictures$widths$d$median, stats::median(result$end - result$start))
  cc <- pictures$cross_correlation$d
  expect_identical(cc$profile, brenvik:::header_pairs(run$cross_correlation))
  expect_identical(cc$fragment, run$fragment_length_used)
  expect_true(pictures$cross_correlation$usr[4] > max(cc$profile$y) * 1.2, label = "room for the legend above the curve")
  fdr <- pictures$fdr$d
  expect_identical(fdr$grid$y[fdr$grid$x == fdr$fdr], as.numeric(fdr$calls), label = "the call marked on its grid")
})

test_that("underflowed p-values are drawn with the strongest finite ones, inside the axis", {
  f <- coverage_fixture()
  engine_result <- brenvik_read_results(f$result_dir) # an engine report: p of 0 and of 1.5e-400
  p <- drawn(engine_result, "p_values")
  expect_equal(p$d$values, c(400 - log10(1.5), 400 - log10(1.5), -log10(0.1875), 0))
  expect_true(p$usr[1] <= 0 && p$usr[2] >= max(p$d$values))
  expect_null(p$d$cutoff, label = "no FDR, no cut-off")
  expect_identical(p$d$sample, "result", label = "an engine result is named by its directory")
})

test_that("the log, the table and the plots give the cross-correlation scores alike, undefined ones too", {
  # The demo's reads: NSC has no background above 0 to divide by, RSC is defined.
  data <- brenvik_simulate(tempfile("report-scores-"), seed = 1)
  call <- brenvik_call(data$chip, data$control, chrom_sizes = data$chrom_sizes, outdir = tempfile("report-scores-"),
                       verbose = FALSE)
  scores <- attr(call, "run")[c("nsc", "rsc")]
  log <- readLines(attr(call, "run")$files$log)
  logged <- Filter(length, regmatches(log, regexec("NSC ([^,]+), RSC ([^)]+)\\)", log)))[[1L]][2:3]
  expect_identical(c(scores$nsc, logged[[1L]], brenvik:::quality_text(scores$nsc)), rep("undefined", 3L))
  expect_true(is.numeric(scores$rsc) && scores$rsc > 0)
  expect_equal(as.numeric(logged[[2L]]), scores$rsc, tolerance = 1e-3)
  expect_identical(brenvik:::quality_text(scores$rsc), sprintf("%.2f", scores$rsc))
})

test_that("paired fragments' sizes are a picture of their own, the ladder's rungs as recorded", {
  ladder <- paste0(seq(0, 1000, by = 10), ":", c(rep(0, 3), 40, 90, 120, 90, 40, 10, rep(2, 9), 30, 60, 30,
                                                 rep(1, 80)), collapse = ",")
  paired <- brenvik:::new_result(data.frame(chr = character(0)), list(name = "atac", fragment_sizes = ladder))
  expect_true("fragment_sizes" %in% brenvik:::available_panels(paired))
  expect_false("fragment_sizes" %in% brenvik:::available_panels(result), label = "single-end reads: no picture")
  picture <- drawn(paired, "fragment_sizes")
  expect_identical(picture$d$sizes, brenvik:::header_pairs(ladder))
  expect_identical(picture$d$sizes$y[picture$d$sizes$x == 50], 120)
  expect_true(picture$usr[4] >= 120, label = "the highest bin inside the axis")
})
