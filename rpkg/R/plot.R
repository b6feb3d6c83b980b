# Pictures of a result: the genome-wide summaries of panels.R, side by side,
# and the ChIP and control coverage of one region with the called regions
# under it.

# Contigs in the genome's order, as the run directory's table lists them (by
# their names or stems); any it lacks after them, by name.
chromosome_order <- function(chr, contigs) {
  at <- match(chr, contigs$name)
  at[is.na(at)] <- match(chr[is.na(at)], contigs$stem)
  unique(chr[order(at, chr, na.last = TRUE)])
}

# The result's contig table, or one of the engine's slots when its run
# directory is gone or was never there.
result_contigs <- function(x) {
  rundir <- attr(x, "run")$rundir
  contigs <- if (!is.null(rundir) && nzchar(rundir)) tryCatch(read_contigs(rundir), error = function(e) NULL)
  if (is.null(contigs)) contigs <- data.frame(name = engine_slot_names, stem = engine_slot_names)
  contigs
}

plot.brenvik_result <- function(x, which = NULL, ...) {
  which <- check_panels(x, which)
  if (!length(which)) {
    graphics::plot.new()
    graphics::title(main = "No regions were scored")
    return(invisible(x))
  }
  # Two columns at most, so titles and legends keep their room at a page's width.
  old <- par(mfrow = c(ceiling(length(which) / 2), min(length(which), 2L)), mar = c(5, 4, 4, 1))
  on.exit(par(old))
  for (panel in which) draw_panel(x, panel, ...)
  invisible(x)
}

# The pictures asked for, each one the result has the data for; all of those
# by default.
check_panels <- function(x, which) {
  has <- available_panels(x)
  if (is.null(which)) return(has)
  if (!is.character(which) || !length(which) || anyNA(which) || !all(which %in% names(result_panels)))
    arg_error("which", "must name pictures among ", paste(shQuote(names(result_panels), "sh"), collapse = ", "),
              ", not ", shown(which))
  lacking <- setdiff(which, has)
  if (length(lacking))
    arg_error("which", "names pictures this result has no data for: ", paste(lacking, collapse = ", "),
              " (the profile is recorded when a call estimates the fragment length)")
  unique(which)
}

# Coverage as a step function: heights[i] holds from positions[i] (sorted)
# up to the next position.  Gives the steps that fall inside [from, to) with
# the height in force at `from` first; the last height is repeated at `to`.
steps_within <- function(positions, heights, from, to) {
  before <- findInterval(from, positions)       # change points at or before `from`
  inside <- seq_len(max(0L, findInterval(to - 1, positions) - before)) + before
  first <- if (before > 0L) heights[before] else 0
  y <- c(first, heights[inside])
  list(x = c(from, positions[inside], to), y = c(y, y[length(y)]))
}

# The outline of the area under steps, down to 0 at both ends.
step_outline <- function(steps) {
  k <- length(steps$x)
  list(x = c(steps$x[1L], rep(steps$x, each = 2L)[-c(1L, 2L * k)], steps$x[k]),
       y = c(0, rep(steps$y[-k], each = 2L), 0))
}

# ChIP coverage from the run's signal track of the contig with that stem.
signal_steps <- function(rundir, chr, from, to) {
  path <- file.path(rundir, rundir_layout$signal_dir, paste0(chr, rundir_layout$signal_suffix))
  if (!file.exists(path)) stop(sprintf("no signal track for %s in %s", chr, rundir), call. = FALSE)
  t <- scan(path, what = list(NULL, 0L, 0L), flush = TRUE, quiet = TRUE)
  steps_within(t[[2L]], t[[3L]], from, to)
}

# Control coverage: the control's reads extended to the fragment length, as
# the engine places them (a reverse read's fragment ends at its last base).
control_steps <- function(rundir, chr, from, to, fragment_length) {
  path <- file.path(rundir, rundir_layout$control_dir, paste0(chr, rundir_layout$reads_suffix))
  if (!file.exists(path)) stop(sprintf("no control reads for %s in %s", chr, rundir), call. = FALSE)
  t <- scan(path, what = list(NULL, "", NULL, NULL, NULL, NULL, NULL, 0L, ""), flush = TRUE, quiet = TRUE)
  reverse <- t[[9L]] == "R"
  starts <- t[[8L]] + ifelse(reverse, pmin(nchar(t[[2L]]), 98L) - fragment_length, 0L)
  near <- starts < to & starts + fragment_length > from
  starts <- starts[near]
  events <- c(starts, starts + fragment_length)
  change <- c(rep(1L, length(starts)), rep(-1L, length(starts)))
  o <- order(events)
  positions <- events[o]
  heights <- cumsum(change[o])
  last <- !duplicated(positions, fromLast = TRUE) # the height after every event at a position
  steps_within(positions[last], heights[last], from, to)
}

# A call's coverage track over [from, to) of contig `chr` as steps: the
# track's runs, with the zero runs a track leaves out put back.
track_steps <- function(path, chr, from, to) {
  runs <- if (endsWith(path, ".bw")) bigwig_runs(path, chr, from, to) else bedgraph_runs(path, chr, from, to)
  ends <- runs$end[c(runs$start[-1L] != runs$end[-nrow(runs)], nrow(runs) > 0L)] # where a zero run follows
  positions <- c(runs$start, ends)
  o <- order(positions)
  steps_within(positions[o], c(runs$value, numeric(length(ends)))[o], from, to)
}

bigwig_runs <- function(path, chr, from, to) {
  if (!requireNamespace("rtracklayer", quietly = TRUE))
    stop("drawing a call's bigWig tracks needs the rtracklayer package; or call with tracks = \"bedgraph\"",
         call. = FALSE)
  t <- as.data.frame(rtracklayer::import.bw(path, which = GenomicRanges::GRanges(chr, IRanges::IRanges(from + 1, to))))
  data.frame(start = t$start - 1, end = t$end, value = t$score)
}

# The contig's lines only are parsed, a block of lines at a time: a whole
# genome's track is many times the size of one region's.
bedgraph_runs <- function(path, chr, from, to) {
  con <- gzfile(path, "r")
  on.exit(close(con))
  prefix <- paste0(chr, "\t")
  runs <- list()
  repeat {
    lines <- readLines(con, n = 100000L, warn = FALSE)
    if (!length(lines)) break
    lines <- lines[startsWith(lines, prefix)]
    if (!length(lines)) next
    f <- strsplit(lines, "\t", fixed = TRUE)
    r <- data.frame(start = as.numeric(vapply(f, `[`, "", 2L)), end = as.numeric(vapply(f, `[`, "", 3L)),
                    value = as.numeric(vapply(f, `[`, "", 4L)))
    runs[[length(runs) + 1L]] <- r[r$start < to & r$end > from, ]
  }
  if (!length(runs)) return(data.frame(start = numeric(0), end = numeric(0), value = numeric(0)))
  do.call(rbind, runs)
}

# The tracks a call wrote of what it scored: the counted ChIP fragments and
# the ChIP the control led it to expect; NULL for a result of brenvik_run.
result_tracks <- function(result) {
  files <- attr(result, "run")$files
  if (is.null(files)) return(NULL)
  for (kind in c("track", "bedgraph")) {
    chip <- files[[paste0("chip_", kind)]]
    control <- files[[paste0("control_", kind)]]
    if (!is.null(chip) && !is.null(control)) return(list(chip = chip, control = control))
  }
  arg_error("result", "has no coverage tracks to draw: call with tracks = TRUE (or \"bedgraph\")")
}

# The run directory brenvik_run scored.
result_rundir <- function(result) {
  run <- attr(result, "run")
  if (!is.null(run$rundir) && nzchar(run$rundir)) return(run$rundir)
  arg_error("rundir", "is needed: the result names no run directory")
}

brenvik_plot_region <- function(result, chr = NULL, start = NULL, end = NULL, rundir = NULL, flank = 2000, ...) {
  result <- check_result(result)
  tracks <- if (is.null(rundir)) result_tracks(result)
  if (is.null(tracks)) {
    if (is.null(rundir)) rundir <- result_rundir(result)
    rundir <- check_text(rundir, "rundir")
    if (!dir.exists(rundir)) arg_error("rundir", "names a directory that does not exist: ", rundir)
  }
  flank <- check_whole(flank, "flank", 0L)
  if (is.null(chr)) {
    if (!nrow(result)) arg_error("chr", "is needed when the result holds no region")
    top <- which.max(result$neg_log10_p) # the most significant region, whatever the result's order
    chr <- result$chr[top]
    start <- result$start[top] - flank
    end <- result$end[top] + flank
  }
  chr <- check_text(chr, "chr")
  start <- max(0L, check_whole(start, "start", -.Machine$integer.max))
  end <- check_whole(end, "end", start + 1L)
  d <- if (is.null(tracks)) rundir_coverage(rundir, chr, start, end)
       else tracks_coverage(tracks, result, chr, start, end)
  peaks <- result[result$chr == chr & result$start < end & result$end > start, , drop = FALSE]
  d <- c(d, list(title = sprintf("%s:%s-%s", chr, format(start, big.mark = ",", scientific = FALSE),
                                 format(end, big.mark = ",", scientific = FALSE)),
                 sample = result_sample(result), chr = chr, xlim = c(start, end), peaks = peaks,
                 summits = peaks$summit[!is.na(peaks$summit)]))
  d$legend <- c("ChIP pileup", d$control_label, "called regions", "summits")
  draw_region(d, ...)
  invisible(structure(peaks, drawn = d))
}

# A call's region as it scored it, from its tracks.
tracks_coverage <- function(tracks, result, chr, start, end) {
  if (!is.null(attr(result, "run")$contigs) && !chr %in% attr(result, "run")$contigs$name)
    arg_error("chr", "names no contig of the call: ", shown(chr))
  list(chip = track_steps(tracks$chip, chr, start, end), control = track_steps(tracks$control, chr, start, end),
       control_label = "ChIP expected from the control")
}

# brenvik_run's region from the run directory it scored: the signal track,
# and the control's fragments drawn at the ChIP's depth, so equal heights
# mean no enrichment.
rundir_coverage <- function(rundir, chr, start, end) {
  manifest <- read_manifest(rundir)
  stem <- contig_stems(read_contigs(rundir), chr)
  if (is.na(stem)) arg_error("chr", "names no contig of the run directory ", rundir, ": ", shown(chr))
  scale <- as.numeric(manifest["chip_reads_kept"]) / as.numeric(manifest["control_reads_kept"])
  if (!is.finite(scale) || scale <= 0) scale <- 1
  control <- control_steps(rundir, stem, start, end, manifest_int(manifest, "fragment_length"))
  control$y <- control$y * scale
  list(chip = signal_steps(rundir, stem, start, end), control = control, scale = scale,
       control_label = sprintf("control at ChIP depth (x %.2g)", scale))
}

# The region's picture: coverage above the axis, the calls and their summits
# under it, the legend in the room left above the data.
draw_region <- function(d, ...) {
  top <- max(1, d$chip$y, d$control$y)
  plot(NA, xlim = d$xlim, ylim = c(-0.12 * top, headroom(top)), xlab = sprintf("%s position", d$chr),
       ylab = "coverage", ...)
  polygon(step_outline(d$chip), col = "#4682B480", border = "steelblue")
  lines(d$control$x, d$control$y, type = "s", col = "darkorange", lwd = 2)
  if (nrow(d$peaks)) rect(pmax(d$peaks$start, d$xlim[1]), -0.1 * top, pmin(d$peaks$end, d$xlim[2]), -0.02 * top,
                          col = "firebrick", border = "firebrick") # a border keeps narrow regions visible
  if (length(d$summits)) points(d$summits, rep(-0.01 * top, length(d$summits)), pch = 25L, bg = "black", cex = 0.8)
  legend("top", d$legend, ncol = 2L, bty = "n", cex = 0.8, lty = c(NA, 1, NA, NA), lwd = c(NA, 2, NA, NA),
         col = c("steelblue", "darkorange", "firebrick", "black"), pch = c(22L, NA, 15L, 25L),
         pt.bg = c("#4682B480", NA, NA, "black"), pt.cex = c(2, NA, 2, 1))
  panel_title(d)
}
