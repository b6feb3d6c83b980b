# Synthetic data with planted enriched regions, and the demo that calls peaks
# on it and measures them against what was planted.

brenvik_simulate <- function(outdir = tempfile("brenvik-sim-"), seed = 1) {
  outdir <- check_outdir(outdir)
  seed <- check_whole(seed, "seed")
  result <- run_tool(engine_path("call"), c("simulate", "--outdir", outdir, "--seed", as.character(seed)))
  if (result$status != 0L) tool_error("data simulation", result)
  files <- list(chip = "chip.bed.gz", control = "control.bed.gz", truth = "truth.bed",
                chrom_sizes = "genome.chrom.sizes")
  files <- lapply(files, function(f) file.path(normalizePath(outdir), f))
  missing <- !file.exists(unlist(files))
  if (any(missing)) stop(sprintf("data simulation wrote no %s", unlist(files)[missing][1L]), call. = FALSE)
  files
}

brenvik_demo <- function(outdir = file.path(tempdir(), "brenvik-demo"), seed = 1, plot = TRUE, verbose = TRUE, ...) {
  outdir <- check_outdir(outdir)
  seed <- check_whole(seed, "seed")
  plot <- check_flag(plot, "plot")
  verbose <- check_flag(verbose, "verbose")
  say <- function(...) if (verbose) cat(sprintf(...), "\n", sep = "")

  say("#1 simulating a small genome with planted enriched regions")
  sim <- brenvik_simulate(file.path(outdir, "data"), seed = seed)
  say("#2 calling peaks")
  result <- brenvik_call(sim$chip, sim$control, chrom_sizes = sim$chrom_sizes, outdir = file.path(outdir, "result"),
                         name = "demo", seed = seed, keep_run = plot, tracks = if (plot) "bedgraph" else FALSE,
                         verbose = verbose, ...)
  truth <- read_bed_regions(sim$truth)
  score <- recall_precision(result, truth)
  run <- attr(result, "run")
  say("#3 results in %s", run$outdir)
  say("peaks called at FDR %s: %d", run$fdr, nrow(result))
  say("recall:    %.3f (%d of %d planted regions found)", score$recall, score$truth_found, score$truth)
  say("precision: %.3f (%d of %d peaks on a planted region)", score$precision, score$calls_right, score$calls)
  say("time: %.1f s", run$total_seconds)

  plots <- character(0)
  if (plot) {
    plots <- c(summary = file.path(outdir, "summary.png"), region = file.path(outdir, "top_region.png"))
    png(plots[["summary"]], width = 900, height = 1000)
    plot(result)
    dev.off()
    if (nrow(result)) {
      png(plots[["region"]], width = 1000, height = 500)
      brenvik_plot_region(result)
      dev.off()
    } else plots <- plots["summary"]
    say("plots: %s", paste(plots, collapse = ", "))
  }
  invisible(c(score, list(result = result, truth = truth, plots = plots)))
}
