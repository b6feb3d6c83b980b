# Reading what `brenvik call` wrote: NAME_peaks.tsv holds every reported
# region under '#' lines that record the run (version, command, settings,
# seed, quality figures).  Positions are 0-based half-open, as in BED.

peak_table_file <- function(outdir, name) file.path(outdir, paste0(name, "_peaks.tsv"))

read_call <- function(outdir, name) {
  path <- peak_table_file(outdir, name)
  if (!file.exists(path)) stop(sprintf("'%s' holds no finished call named '%s' (no %s)", outdir, name,
                                       basename(path)), call. = FALSE)
  # The "#" lines come first; the table is then read from the file itself,
  # never held as lines beside the data frame (several times its size).
  con <- file(path, "r")
  on.exit(close(con))
  comments <- character(0)
  repeat {
    line <- readLines(con, n = 1L, warn = FALSE)
    if (!length(line)) stop(sprintf("%s has no header row", path), call. = FALSE)
    if (!startsWith(line, "#")) break
    comments <- c(comments, line)
  }
  run <- header_values(sub("^# ?", "", comments))
  pushBack(line, con)
  # the columns of this table only: the domains of a broad call have no summit
  types <- peak_table_types[names(peak_table_types) %in% strsplit(line, "\t", fixed = TRUE)[[1L]]]
  table <- utils::read.delim(con, quote = "", comment.char = "", na.strings = character(0),
                             colClasses = types, check.names = FALSE)
  renamed <- c(contig = "chr", fold_enrichment = "enrichment", minus_log10_p = "neg_log10_p",
               minus_log10_q = "neg_log10_q")
  hit <- names(table) %in% names(renamed)
  names(table)[hit] <- renamed[names(table)[hit]]
  # What the call used, under the names users look for: the setting may say
  # only "estimate".
  run$fragment_length_setting <- run$fragment_length
  run$fragment_length <- run$fragment_length_used
  run$fragments <- run$chip_fragments
  run$outdir <- normalizePath(outdir)
  run$name <- name
  run$files <- call_files(outdir, name)
  new_result(table, run)
}

# "key <tab> value" lines as a list: numbers become numbers, and the counts
# of dropped reads (keys dropped_*) come together as one named vector.
header_values <- function(lines) {
  # one "contig <tab> name <tab> length" line per contig of the genome, in its
  # order: two values, each escaped on its own
  contig <- startsWith(lines, "contig\t")
  text <- key_values(lines[!contig])
  run <- stats::setNames(lapply(unname(text), function(v) {
    number <- suppressWarnings(as.numeric(v))
    if (!is.na(number) && grepl("^[-+0-9.eE]+$", v)) number else v
  }), names(text))
  if (any(contig)) {
    fields <- strsplit(substring(lines[contig], nchar("contig\t") + 1L), "\t", fixed = TRUE)
    run$contigs <- data.frame(name = unescape_value(vapply(fields, `[`, "", 1L)),
                              length = as.numeric(vapply(fields, `[`, "", 2L)))
  }
  keys <- names(run)
  dropped <- startsWith(keys, "dropped_")
  if (any(dropped)) {
    run <- c(run[!dropped], list(dropped = stats::setNames(unlist(run[dropped]), sub("^dropped_", "", keys[dropped]))))
  }
  run
}

# The files of a call, by kind, those present only.
call_files <- function(outdir, name) {
  paths <- file.path(normalizePath(outdir), paste0(name, call_file_suffixes))
  stats::setNames(as.list(paths), names(call_file_suffixes))[file.exists(paths)]
}
