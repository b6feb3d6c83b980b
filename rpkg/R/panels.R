# The pictures of a result, one plot each: regions per contig, their
# p-values and widths from the table itself; the strands' cross-correlation,
# the calls at each FDR cut-off and the paired fragments' sizes from the
# record a call writes in its table's header.  A picture whose data the result lacks is left out.  Each
# has a `data` step that gathers what it shows and a `draw` step that draws
# only that, so what a picture shows can be checked without reading pixels.

# "key:value" pairs joined by commas, as the header records a profile or a
# grid, as x and y; NULL for "-" (not measured) or a missing record.
header_pairs <- function(text) {
  if (!is.character(text) || length(text) != 1L || !grepl(":", text, fixed = TRUE)) return(NULL)
  pairs <- strsplit(strsplit(text, ",", fixed = TRUE)[[1L]], ":", fixed = TRUE)
  xy <- data.frame(x = as.numeric(vapply(pairs, `[`, "", 1L)), y = as.numeric(vapply(pairs, `[`, "", 2L)))
  xy <- xy[is.finite(xy$x) & is.finite(xy$y), , drop = FALSE]
  if (nrow(xy) < 2L) NULL else xy
}

quality_text <- function(value) {
  value <- suppressWarnings(as.numeric(value))
  if (length(value) != 1L || !is.finite(value) || value <= 0) "undefined" else sprintf("%.2f", value)
}

# The sample a result is of: the call's name, else its directory's.
result_sample <- function(x) {
  run <- attr(x, "run")
  if (is.character(run$name) && length(run$name) == 1L && nzchar(run$name)) return(run$name)
  if (is.character(run$outdir) && length(run$outdir) == 1L && nzchar(run$outdir)) return(basename(run$outdir))
  ""
}

# The title over a picture, and the sample under it.
panel_title <- function(d) {
  graphics::title(main = d$title, line = 2)
  graphics::mtext(d$sample, side = 3L, line = 0.7, cex = 0.8)
}

# Room above the data for a legend: the top of the axis, a third above the highest value.
headroom <- function(top) if (is.finite(top) && top > 0) top * 1.35 else 1

data_chromosomes <- function(x) {
  counts <- table(factor(x$chr, levels = chromosome_order(x$chr, result_contigs(x))))
  list(title = "Regions per contig", sample = result_sample(x), counts = counts)
}

draw_chromosomes <- function(d, ...) {
  barplot(d$counts, las = 2L, cex.names = 0.7, ylab = "regions", col = "steelblue", ...)
  panel_title(d)
}

# On a log scale: strong data put every p-value in the first bin of a linear
# one.  Underflowed p-values are drawn with the most significant finite ones.
# The cut-off is the weakest region called at the run's FDR.
data_p_values <- function(x) {
  keep <- !is.na(x$neg_log10_p)
  p <- x$neg_log10_p[keep]
  finite <- is.finite(p)
  p[!finite] <- if (any(finite)) max(p[finite]) else underflow_neg_log10
  fdr <- suppressWarnings(as.numeric(attr(x, "run")$fdr))
  called <- if (length(fdr) == 1L && is.finite(fdr) && fdr > 0 && !is.null(x$neg_log10_q))
    x$neg_log10_q[keep] >= -log10(fdr) - 1e-9 else rep(FALSE, length(p))
  breaks <- pretty(range(p), n = 20L)
  if (length(breaks) < 2L) breaks <- range(p) + c(-0.5, 0.5)
  counts <- graphics::hist(p, breaks = breaks, plot = FALSE)$counts
  list(title = "p-values of the regions", sample = result_sample(x), values = p, breaks = breaks,
       xlim = range(breaks), ylim = c(0, headroom(max(counts))), fdr = if (any(called)) fdr,
       cutoff = if (any(called)) min(p[called]))
}

draw_p_values <- function(d, ...) {
  hist(d$values, breaks = d$breaks, xlim = d$xlim, ylim = d$ylim, main = NULL, xlab = "-log10 p-value",
       ylab = "regions", col = "grey80", ...)
  if (!is.null(d$cutoff)) {
    abline(v = d$cutoff, col = "firebrick", lty = 2L, lwd = 2)
    legend("topright", sprintf("weakest call at FDR %s", format(d$fdr)), lty = 2L, lwd = 2, col = "firebrick",
           bty = "n", cex = 0.8)
  }
  panel_title(d)
}

data_widths <- function(x) {
  widths <- x$end - x$start
  breaks <- pretty(range(widths), n = 30L)
  if (length(breaks) < 2L) breaks <- range(widths) + c(-0.5, 0.5)
  counts <- graphics::hist(widths, breaks = breaks, plot = FALSE)$counts
  list(title = "Widths of the regions", sample = result_sample(x), values = widths, breaks = breaks,
       ylim = c(0, headroom(max(counts))), median = stats::median(widths))
}

draw_widths <- function(d, ...) {
  hist(d$values, breaks = d$breaks, ylim = d$ylim, main = NULL, xlab = "width (bp)", ylab = "regions",
       col = "grey80", ...)
  abline(v = d$median, col = "firebrick", lty = 2L, lwd = 2)
  legend("topright", sprintf("median %s bp", format(d$median)), lty = 2L, lwd = 2, col = "firebrick", bty = "n",
         cex = 0.8)
  panel_title(d)
}

data_cross_correlation <- function(x) {
  run <- attr(x, "run")
  profile <- header_pairs(run$cross_correlation)
  low <- min(profile$y)
  list(title = "Strand cross-correlation", sample = result_sample(x), profile = profile,
       ylim = c(low, low + headroom(max(profile$y) - low)), fragment = run$fragment_length_used,
       scores = sprintf("NSC %s, RSC %s", quality_text(run$nsc), quality_text(run$rsc)))
}

draw_cross_correlation <- function(d, ...) {
  plot(d$profile$x, d$profile$y, type = "l", col = "grey30", ylim = d$ylim, xlab = "shift of the reverse strand (bp)",
       ylab = "correlation of 5' ends", ...)
  abline(v = d$fragment, col = "firebrick", lty = 2L, lwd = 2)
  legend("topright", c(sprintf("fragment length %s bp", d$fragment), d$scores), lty = c(2L, NA), lwd = c(2, NA),
         col = c("firebrick", NA), bty = "n", cex = 0.8)
  panel_title(d)
}

# Calls span orders of magnitude from the strictest cut-off to every
# candidate at 1; a log scale shows both ends unless some count is 0.
data_fdr <- function(x) {
  run <- attr(x, "run")
  grid <- header_pairs(run$calls_at_fdr)
  log_y <- all(grid$y > 0)
  list(title = "Calls against the FDR cut-off", sample = result_sample(x), grid = grid,
       log = if (log_y) "xy" else "x", ylim = if (log_y) c(min(grid$y), max(grid$y) * 4) else c(0, headroom(max(grid$y))),
       labels = ifelse(grid$x == 1, "1 (all)", vapply(grid$x, format, "")), fdr = run$fdr, calls = run$calls)
}

draw_fdr <- function(d, ...) {
  plot(d$grid$x, d$grid$y, log = d$log, ylim = d$ylim, type = "b", pch = 19L, col = "grey30", xaxt = "n", xlab = "",
       ylab = if (d$log == "xy") "calls (log scale)" else "calls", ...)
  axis(1L, at = d$grid$x, labels = d$labels, las = 2L, cex.axis = 0.7)
  title(xlab = "FDR cut-off (highest q-value called)", line = 3.5)
  abline(v = d$fdr, col = "firebrick", lty = 2L, lwd = 2)
  points(d$fdr, d$calls, col = "firebrick", pch = 1L, cex = 2, lwd = 2)
  legend("topleft", sprintf("this call: %s at FDR %s", format(d$calls), format(d$fdr)), lty = 2L, lwd = 2,
         col = "firebrick", bty = "n", cex = 0.8)
  panel_title(d)
}

# Paired fragments' lengths in 10-bp bins: ATAC's nucleosomal ladder (free
# DNA below ~150 bp, then one, two, three nucleosomes) shows as its rungs.
data_fragment_sizes <- function(x) {
  run <- attr(x, "run")
  sizes <- header_pairs(run$fragment_sizes)
  list(title = "Fragment sizes", sample = result_sample(x), sizes = sizes, ylim = c(0, headroom(max(sizes$y))),
       median = run$fragment_length_used)
}

draw_fragment_sizes <- function(d, ...) {
  plot(d$sizes$x + 5, d$sizes$y, type = "h", lwd = 3, lend = 1L, col = "grey30", ylim = d$ylim,
       xlab = "fragment length (bp, 10-bp bins; the last holds every longer one)", ylab = "fragments", ...)
  panel_title(d)
}

result_panels <- list(
  chromosomes = list(data = data_chromosomes, draw = draw_chromosomes, has = function(x, run) nrow(x) > 0L),
  p_values = list(data = data_p_values, draw = draw_p_values, has = function(x, run) nrow(x) > 0L),
  widths = list(data = data_widths, draw = draw_widths, has = function(x, run) nrow(x) > 0L),
  cross_correlation = list(data = data_cross_correlation, draw = draw_cross_correlation,
                           has = function(x, run) !is.null(header_pairs(run$cross_correlation)) &&
                             is.numeric(run$fragment_length_used)),
  fdr = list(data = data_fdr, draw = draw_fdr, has = function(x, run) !is.null(header_pairs(run$calls_at_fdr)) &&
               is.numeric(run$fdr) && is.numeric(run$calls)),
  fragment_sizes = list(data = data_fragment_sizes, draw = draw_fragment_sizes,
                        has = function(x, run) !is.null(header_pairs(run$fragment_sizes))))

# Draws one picture of a result; gives what it drew.
draw_panel <- function(x, panel, ...) {
  d <- result_panels[[panel]]$data(x)
  result_panels[[panel]]$draw(d, ...)
  invisible(d)
}

# The names of the pictures a result has the data for.
available_panels <- function(x) {
  run <- attr(x, "run")
  names(result_panels)[vapply(result_panels, function(p) isTRUE(p$has(x, run)), NA)]
}
