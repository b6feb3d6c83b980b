# The pictures of a result, one plot each: regions per chromosome, their
# p-values and widths from the table itself; the strands' cross-correlation
# and the calls at each FDR cut-off from the record a call writes in its
# table's header.  A picture whose data the result lacks is left out.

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

panel_chromosomes <- function(x, ...) {
  counts <- table(factor(x$chr, levels = chromosome_order(x$chr, result_contigs(x))))
  barplot(counts, las = 2L, cex.names = 0.7, main = "Regions per chromosome", ylab = "regions", col = "steelblue",
          ...)
}

panel_p_values <- function(x, ...) {
  # On a log scale: strong data put every p-value in the first bin of a linear one.
  # Underflowed p-values are drawn with the most significant finite ones.
  p <- x$neg_log10_p[!is.na(x$neg_log10_p)]
  finite <- is.finite(p)
  p[!finite] <- if (any(finite)) max(p[finite]) else underflow_neg_log10
  hist(p, breaks = 20L, main = "p-values of the regions", xlab = "-log10 p-value", ylab = "regions",
       col = "grey80", ...)
}

panel_widths <- function(x, ...) {
  widths <- x$end - x$start
  hist(widths, breaks = 30L, main = "Widths of the regions", xlab = "width (bp)", ylab = "regions", col = "grey80",
       ...)
  middle <- stats::median(widths)
  abline(v = middle, col = "firebrick", lty = 2L, lwd = 2)
  legend("topright", sprintf("median %s bp", format(middle)), lty = 2L, lwd = 2, col = "firebrick", bty = "n")
}

panel_cross_correlation <- function(x, ...) {
  run <- attr(x, "run")
  profile <- header_pairs(run$cross_correlation)
  plot(profile$x, profile$y, type = "l", col = "grey30", main = "Cross-correlation of the strands",
       xlab = "shift of the reverse strand (bp)", ylab = "correlation of 5' end counts", ...)
  fragment <- run$fragment_length_used
  abline(v = fragment, col = "firebrick", lty = 2L, lwd = 2)
  legend("topright", c(sprintf("fragment length %s bp", fragment),
                       sprintf("NSC %s, RSC %s", quality_text(run$nsc), quality_text(run$rsc))),
         lty = c(2L, NA), lwd = c(2, NA), col = c("firebrick", NA), bty = "n")
}

panel_fdr <- function(x, ...) {
  run <- attr(x, "run")
  grid <- header_pairs(run$calls_at_fdr)
  # Calls span orders of magnitude from the strictest cut-off to every
  # candidate at 1; a log scale shows both ends unless some count is 0.
  scale <- if (all(grid$y > 0)) "xy" else "x"
  plot(grid$x, grid$y, log = scale, type = "b", pch = 19L, col = "grey30", xaxt = "n",
       main = "Calls against the FDR cut-off", xlab = "",
       ylab = if (scale == "xy") "calls (log scale)" else "calls", ...)
  axis(1L, at = grid$x, labels = vapply(grid$x, format, ""), las = 2L, cex.axis = 0.8)
  last <- nrow(grid)
  if (grid$x[last] == 1) text(grid$x[last], grid$y[last], "every candidate", pos = 2L, cex = 0.8)
  title(xlab = "FDR cut-off (highest q-value called)", line = 3.5)
  abline(v = run$fdr, col = "firebrick", lty = 2L, lwd = 2)
  points(run$fdr, run$calls, col = "firebrick", pch = 1L, cex = 2, lwd = 2)
  legend("topleft", sprintf("cut-off of this call %s: %s calls", format(run$fdr), format(run$calls)), lty = 2L,
         lwd = 2, col = "firebrick", bty = "n")
}

# The pooled peaks seen in both replicates of the final pair: their ranks in
# each (1 the strongest), coloured by global IDR, those kept in red.
panel_idr <- function(x, ...) {
  run <- attr(x, "run")
  pairs <- utils::read.delim(run$files$idr_pairs, check.names = FALSE, quote = "", na.strings = character(0))
  ranks <- lapply(pairs[4:5], function(v) rank(-v, ties.method = "average"))
  kept <- pairs$idr <= run$idr
  shade <- grDevices::gray(0.35 + 0.5 * pairs$idr)
  plot(ranks[[1L]], ranks[[2L]], pch = 20L, cex = 0.4, col = ifelse(kept, "firebrick", shade),
       main = sprintf("Ranks in the two replicates (Nt %s, Np %s)", format(run$idr_nt), format(run$idr_np)),
       xlab = sprintf("rank in %s", sub("_rank$", "", names(pairs)[4L])),
       ylab = sprintf("rank in %s", sub("_rank$", "", names(pairs)[5L])), ...)
  legend("topleft", c(sprintf("IDR <= %s: %d", format(run$idr), sum(kept)), sprintf("above: %d", sum(!kept))),
         pch = 20L, col = c("firebrick", "grey60"), bty = "n")
}

result_panels <- list(
  chromosomes = list(draw = panel_chromosomes, has = function(x, run) nrow(x) > 0L),
  p_values = list(draw = panel_p_values, has = function(x, run) nrow(x) > 0L),
  widths = list(draw = panel_widths, has = function(x, run) nrow(x) > 0L),
  cross_correlation = list(draw = panel_cross_correlation,
                           has = function(x, run) !is.null(header_pairs(run$cross_correlation)) &&
                             is.numeric(run$fragment_length_used)),
  fdr = list(draw = panel_fdr, has = function(x, run) !is.null(header_pairs(run$calls_at_fdr)) &&
               is.numeric(run$fdr) && is.numeric(run$calls)),
  idr = list(draw = panel_idr, has = function(x, run) !is.null(run$files$idr_pairs) && is.numeric(run$idr)))

# The names of the pictures a result has the data for.
available_panels <- function(x) {
  run <- attr(x, "run")
  names(result_panels)[vapply(result_panels, function(p) isTRUE(p$has(x, run)), NA)]
}
