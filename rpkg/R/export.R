# Peak files for genome browsers and downstream tools, one line per region in
# the result's order (most significant first), 0-based half-open positions.

# The engine's p-values are extended-precision reals; one that underflowed
# even there (reported as 0) lies below about 3.6e-4951.
underflow_neg_log10 <- 4951

# -log10 column for a peak file: underflowed values get the bound above,
# values above 1 count as 1, undefined ones are -1 ("not available").
peak_file_log10 <- function(x) {
  undefined <- is.na(x)
  x[!undefined & x == Inf] <- underflow_neg_log10
  x[!undefined & x < 0] <- 0
  x[undefined] <- -1
  signif(x, 6L)
}

peak_names <- function(n) sprintf("peak_%d", seq_len(n))

# A 0 to 1000 shade for browsers from -log10 p: 10 per decade, capped.
peak_scores <- function(neg_log10_p) {
  as.integer(pmin(1000, pmax(0, round(10 * peak_file_log10(neg_log10_p)))))
}

check_result <- function(result) {
  if (!is.data.frame(result) || !all(c("chr", "start", "end", "neg_log10_p") %in% names(result)))
    arg_error("result", "must be a result of brenvik_call, brenvik_run or brenvik_read_results")
  result
}

# Tab-separated lines from a list of columns, in one vectorised sprintf:
# whole numbers in C, everything else as R prints it (doubles with 15
# significant digits), as write.table would write them (the peak columns
# never hold not-a-number, which it writes as NA).
write_peak_table <- function(columns, file) {
  whole <- vapply(columns, is.integer, NA)
  format <- paste(ifelse(whole, "%d", "%s"), collapse = "\t")
  columns[!whole] <- lapply(columns[!whole], as.character)
  writeLines(if (length(columns[[1L]])) do.call(sprintf, c(list(format), unname(columns))) else character(0), file)
  invisible(file)
}

# The summit as narrowPeak wants it: from the start, -1 where unknown.
summit_offsets <- function(result) {
  if (is.null(result$summit)) return(rep(-1L, nrow(result)))
  ifelse(is.na(result$summit), -1L, result$summit - result$start)
}

write_narrowpeak <- function(result, file) {
  result <- check_result(result)
  file <- check_text(file, "file")
  n <- nrow(result)
  enrichment <- result$enrichment
  enrichment[!is.finite(enrichment)] <- -1
  write_peak_table(list(result$chr, result$start, result$end, peak_names(n),
                              peak_scores(result$neg_log10_p), rep(".", n), signif(enrichment, 6L),
                              peak_file_log10(result$neg_log10_p), peak_file_log10(result$neg_log10_q),
                              summit_offsets(result)), file)
}

write_bed <- function(result, file) {
  result <- check_result(result)
  file <- check_text(file, "file")
  n <- nrow(result)
  write_peak_table(list(result$chr, result$start, result$end, peak_names(n),
                              peak_scores(result$neg_log10_p), rep(".", n)), file)
}
