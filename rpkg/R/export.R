# Peak files for genome browsers and downstream tools, one line per region in
# the result's order (most significant first), 0-based half-open positions.

# -log10 column for a peak file: underflowed values get underflow_neg_log10,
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
# never hold not-a-number, which it writes as NA).  Each distinct double is
# formatted once: the scores and p-values of a run repeat a lot.
peak_lines <- function(columns) {
  if (!length(columns[[1L]])) return(character(0))
  whole <- vapply(columns, is.integer, NA)
  format <- paste(ifelse(whole, "%d", "%s"), collapse = "\t")
  columns[!whole] <- lapply(columns[!whole], function(x) {
    if (!is.double(x)) return(as.character(x))
    distinct <- unique(x)
    as.character(distinct)[match(x, distinct)]
  })
  do.call(sprintf, c(list(format), unname(columns)))
}

# The six columns every peak line starts with, and the four narrowPeak adds.
bed_columns <- function(result) {
  n <- nrow(result)
  list(result$chr, result$start, result$end, peak_names(n), peak_scores(result$neg_log10_p), rep(".", n))
}

narrowpeak_columns <- function(result) {
  enrichment <- result$enrichment
  enrichment[!is.finite(enrichment)] <- -1
  list(signif(enrichment, 6L), peak_file_log10(result$neg_log10_p), peak_file_log10(result$neg_log10_q),
       summit_offsets(result))
}

# The summit as narrowPeak wants it: from the start, -1 where unknown.
summit_offsets <- function(result) {
  if (is.null(result$summit)) return(rep(-1L, nrow(result)))
  ifelse(is.na(result$summit), -1L, result$summit - result$start)
}

write_narrowpeak <- function(result, file) {
  result <- check_result(result)
  file <- check_text(file, "file")
  writeLines(peak_lines(c(bed_columns(result), narrowpeak_columns(result))), file)
  invisible(file)
}

write_bed <- function(result, file) {
  result <- check_result(result)
  file <- check_text(file, "file")
  writeLines(peak_lines(bed_columns(result)), file)
  invisible(file)
}

# A run's two peak files, the lines they share formatted once.
write_peak_files <- function(result, narrowpeak, bed) {
  shared <- peak_lines(bed_columns(result))
  writeLines(shared, bed)
  writeLines(peak_lines(c(list(shared), narrowpeak_columns(result))), narrowpeak)
}
