# Reading the run directory as brenvik-prep writes it (its names are in
# constants.R).  Any other version is refused rather than misread.

# Every key <tab> value file of ours (the manifest, a call's table header,
# brenvik_run's settings) holds a value on one line: tabs, newlines, carriage
# returns and backslashes in it come escaped with a backslash.
unescape_value <- function(value) {
  value <- gsub("\\\\(.)", "\001\\1", value)
  value <- gsub("\001t", "\t", value, fixed = TRUE)
  value <- gsub("\001n", "\n", value, fixed = TRUE)
  value <- gsub("\001r", "\r", value, fixed = TRUE)
  gsub("\001(.)", "\\1", value)
}
escape_value <- function(value) {
  value <- gsub("\\", "\\\\", value, fixed = TRUE)
  value <- gsub("\t", "\\t", value, fixed = TRUE)
  value <- gsub("\n", "\\n", value, fixed = TRUE)
  gsub("\r", "\\r", value, fixed = TRUE)
}

# "key <tab> value" lines as a named character vector of the values
# unescaped; a line without a tab holds no value.
key_values <- function(lines) {
  at <- regexpr("\t", lines, fixed = TRUE)
  keep <- at > 0L
  stats::setNames(unescape_value(substring(lines[keep], at[keep] + 1L)), substr(lines[keep], 1L, at[keep] - 1L))
}

# The manifest as a named character vector; an error for a directory that
# was never completed, is not a run directory, or is of another version.
read_manifest <- function(rundir) {
  path <- file.path(rundir, rundir_layout$manifest)
  if (!file.exists(path))
    stop(sprintf("'%s' is not a prepared run directory: it has no %s", rundir, rundir_layout$manifest),
         call. = FALSE)
  lines <- readLines(path, warn = FALSE)
  first <- if (length(lines)) lines[[1L]] else ""
  if (!identical(first, paste0(run_dir_magic, "\t", run_dir_version))) {
    if (startsWith(first, paste0(run_dir_magic, "\t")))
      stop(sprintf("'%s' is a run directory of version %s; this package reads version %d: prepare the reads again",
                   rundir, sub("^[^\t]*\t", "", first), run_dir_version), call. = FALSE)
    if (startsWith(first, "version\t"))
      stop(sprintf("'%s' is a run directory of an earlier brenvik-prep, which this package cannot read: %s",
                   rundir, "prepare the reads again"), call. = FALSE)
    stop(sprintf("'%s' is not a prepared run directory: its manifest.tsv does not start with '%s'", rundir,
                 run_dir_magic), call. = FALSE)
  }
  key_values(lines[-1L])
}

# The contig table: one row per contig of the genome, in the genome's order.
read_contigs <- function(rundir) {
  path <- file.path(rundir, rundir_layout$contigs)
  if (!file.exists(path))
    stop(sprintf("'%s' has no %s (damaged run directory?)", rundir, rundir_layout$contigs), call. = FALSE)
  header <- readLines(path, n = 1L, warn = FALSE)
  if (!identical(strsplit(header, "\t", fixed = TRUE)[[1L]], contig_columns))
    stop(sprintf("%s does not start with the contig table's header", path), call. = FALSE)
  utils::read.delim(path, colClasses = c("character", "numeric", "integer", "character", "numeric", "numeric",
                                         "numeric"), quote = "", comment.char = "", na.strings = character(0))
}

# The stem of each name, which may be a contig's own name or already a stem;
# NA for neither.
contig_stems <- function(contigs, chr) {
  stem <- contigs$stem[match(chr, contigs$name)]
  ifelse(is.na(stem), contigs$stem[match(chr, contigs$stem)], stem)
}
