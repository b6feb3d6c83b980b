# Reading what the engine wrote.  The report holds one line per reported
# region, most significant first; positions are the engine's inclusive
# 0-based range and become 0-based half-open here, as in BED.

# -log10 of numbers printed by the engine, taken from the text: its p-values
# are extended-precision and go far below the smallest double (1e-400 reads
# as 0 in R), yet their logarithm is exact from mantissa and exponent.
neg_log10_text <- function(text) {
  text <- trim_blanks(text)
  out <- -log10(suppressWarnings(as.numeric(text)))
  sci <- grepl("^[-+]?[0-9.]+[eE][-+]?[0-9]+$", text)
  if (any(sci)) {
    text <- text[sci]
    at <- regexpr("[eE]", text)
    m <- as.numeric(substr(text, 1L, at - 1L))
    e <- as.numeric(substr(text, at + 1L, nchar(text)))
    out[sci] <- -(log10(m) + e)
  }
  out
}

# trimws, only on the texts that need it: the engine prints none.
trim_blanks <- function(text) {
  padded <- grepl("^[\t\r\n ]|[\t\r\n ]$", text)
  if (any(padded)) text[padded] <- trimws(text[padded])
  text
}

# Numbers as the engine prints them ("inf", "-nan" included).  Most read as
# they are; only those that do not are looked at again.
engine_number <- function(text) {
  value <- suppressWarnings(as.numeric(text))
  odd <- is.na(value)
  if (any(odd)) {
    text <- sub("^-nan$", "nan", trimws(text[odd]), ignore.case = TRUE)
    value[odd] <- suppressWarnings(as.numeric(text))
    bad <- is.na(value[odd]) & !grepl("^nan$", text, ignore.case = TRUE)
    if (any(bad)) stop(sprintf("not a number: '%s'", text[which(bad)[1L]]), call. = FALSE)
  }
  value
}

empty_result <- function() {
  df <- data.frame(chr = character(0), start = integer(0), end = integer(0), tags = integer(0),
                   control = integer(0), enrichment = numeric(0), excess = integer(0), pvalue = numeric(0),
                   qvalue = numeric(0), neg_log10_p = numeric(0), neg_log10_q = numeric(0))
  df
}

# One tab-separated engine table with the expected header, as columns:
# `what` gives their types as scan takes them.  The engine's own lines are
# read typed in one pass; a table that pass refuses, or reads into other rows
# or missing values, is read again as text, which says what is wrong in it.
read_engine_table <- function(path, header, what) {
  if (!file.exists(path)) stop(sprintf("missing engine output: %s", path), call. = FALSE)
  first <- readLines(path, n = 1L, warn = FALSE)
  if (!length(first)) return(NULL) # an empty report: nothing was scored
  if (!identical(strsplit(first, "\t", fixed = TRUE)[[1L]], header))
    stop(sprintf("%s does not start with the engine's header line", path), call. = FALSE)
  columns <- tryCatch(scan(path, what = stats::setNames(what, header), sep = "\t", quote = "", skip = 1L,
                           na.strings = character(0), comment.char = "", multi.line = FALSE,
                           blank.lines.skip = FALSE, quiet = TRUE),
                      error = function(e) NULL)
  if (!is.null(columns) && length(columns[[1L]]) == count_lines(path) - 1L && !any(vapply(columns, anyNA, NA)))
    return(columns)
  text_table(path, header)
}

# The table as text columns, every line checked for its field count.
text_table <- function(path, header) {
  lines <- readLines(path, warn = FALSE)
  fields <- strsplit(lines[-1L], "\t", fixed = TRUE)
  short <- which(lengths(fields) != length(header))
  if (length(short))
    stop(sprintf("%s, line %d: expected %d tab-separated fields, found %d", path, short[1L] + 1L,
                 length(header), length(fields[[short[1L]]])), call. = FALSE)
  # Every line has the same fields, so they fill a matrix a row per field.
  cells <- matrix(as.character(unlist(fields, use.names = FALSE)), nrow = length(header))
  stats::setNames(lapply(seq_along(header), function(i) cells[i, ]), header)
}

whole_column <- function(text, path, what) {
  value <- suppressWarnings(as.integer(text))
  if (anyNA(value)) stop(sprintf("%s: %s '%s' is not a whole number", path, what, text[which(is.na(value))[1L]]),
                         call. = FALSE)
  value
}

# The engine's final report as a data frame, in the report's order (rank).
read_report <- function(path) {
  t <- read_engine_table(path, report_header, report_types)
  if (is.null(t) || !length(t$Chr)) return(empty_result())
  data.frame(chr = t$Chr, start = whole_column(t$Start, path, "start"),
             end = whole_column(t$Stop, path, "stop") + 1L,
             tags = whole_column(t$Sample_tags, path, "sample tags"),
             control = whole_column(t$Adj_control_tags, path, "control tags"),
             enrichment = engine_number(t$Enrichment), excess = whole_column(t$Excess, path, "excess"),
             pvalue = engine_number(t$p_value), qvalue = engine_number(t$q_value),
             neg_log10_p = neg_log10_text(t$p_value), neg_log10_q = neg_log10_text(t$q_value),
             stringsAsFactors = FALSE)
}

# Number of regions in the all-regions file (every scored region): its lines
# after the header.
count_scored <- function(path) {
  if (!file.exists(path)) stop(sprintf("missing engine output: %s", path), call. = FALSE)
  max(count_lines(path) - 1L, 0L)
}

# Lines of a file, counted in blocks without parsing them.
count_lines <- function(path) {
  con <- file(path, "rb")
  on.exit(close(con))
  lines <- 0
  repeat {
    block <- readBin(con, "raw", 65536L)
    if (!length(block)) break
    lines <- lines + sum(block == as.raw(10L))
  }
  as.integer(lines)
}

new_result <- function(df, run) structure(df, class = c("brenvik_result", "data.frame"), run = run)

write_settings <- function(run, path) {
  values <- vapply(run, function(v) if (is.null(v)) "" else as.character(v)[1L], "")
  writeLines(paste0(names(run), "\t", escape_value(values)), path, useBytes = TRUE)
}

read_settings <- function(path) {
  if (!file.exists(path)) return(list())
  as.list(key_values(readLines(path, warn = FALSE)))
}

# A call's files when `name` is given or the directory holds one call;
# otherwise the engine's report of brenvik_run.  One run's files, never a
# mix with those of a run committing meanwhile.
brenvik_read_results <- function(outdir, name = NULL) {
  outdir <- check_text(outdir, "outdir")
  name <- check_text(name, "name", null_ok = TRUE)
  read_consistent(outdir, function() read_results_now(outdir, name))
}

read_results_now <- function(outdir, name) {
  if (is.null(name)) {
    calls <- sub("_peaks[.]tsv$", "", list.files(outdir, pattern = "_peaks[.]tsv$"))
    if (length(calls) > 1L) arg_error("name", "is needed: ", outdir, " holds the calls ",
                                      paste(shQuote(calls), collapse = ", "))
    if (length(calls) == 1L) name <- calls
  }
  if (!is.null(name)) return(read_call(outdir, name))
  report <- file.path(outdir, result_files[["report"]])
  if (!file.exists(report))
    stop(sprintf("'%s' holds no finished result (no %s)", outdir, result_files[["report"]]), call. = FALSE)
  run <- read_settings(file.path(outdir, result_files[["settings"]]))
  run$outdir <- normalizePath(outdir)
  new_result(read_report(report), run)
}

cutoff_text <- function(qvalue) if (is.infinite(qvalue)) " (no q-value cut-off)" else sprintf(" at q <= %s", qvalue)

print.brenvik_result <- function(x, ...) {
  run <- attr(x, "run")
  scored <- if (!is.null(run$regions_scored)) sprintf(" of %s scored", run$regions_scored) else ""
  cut <- if (!is.null(run$cutoff)) sprintf(" at %s", run$cutoff)
         else if (!is.null(run$fdr)) sprintf(" at FDR %s", run$fdr)
         else if (!is.null(run$qvalue)) cutoff_text(as.numeric(run$qvalue)) else ""
  cat(sprintf("brenvik result: %d regions%s%s\n", nrow(x), cut, scored))
  if (nrow(x)) print(utils::head(as.data.frame(x), 10L), ...)
  if (nrow(x) > 10L) cat(sprintf("... %d more\n", nrow(x) - 10L))
  invisible(x)
}
