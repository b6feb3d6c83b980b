# Overlap of region sets (data frames with chr, start, end; 0-based
# half-open), for comparing calls with planted truth or another caller.

# For every region of `a`: does it share at least one base with a region of `b`?
overlaps_any <- function(a, b) {
  hit <- logical(nrow(a))
  for (chr in intersect(unique(a$chr), unique(b$chr))) {
    ia <- which(a$chr == chr)
    bc <- b[b$chr == chr, , drop = FALSE]
    bc <- bc[order(bc$start), , drop = FALSE]
    furthest <- cummax(bc$end) # among the regions starting before a point, the furthest end
    before <- findInterval(a$end[ia], bc$start, left.open = TRUE) # regions of b starting before a's end
    hit[ia] <- before > 0L & furthest[pmax(before, 1L)] > a$start[ia]
  }
  hit
}

# Recall: planted regions hit by a call; precision: calls on a planted region.
recall_precision <- function(called, truth) {
  found <- overlaps_any(truth, called)
  right <- overlaps_any(called, truth)
  list(recall = if (length(found)) mean(found) else NA_real_,
       precision = if (length(right)) mean(right) else NA_real_,
       truth_found = sum(found), truth = length(found), calls_right = sum(right), calls = length(right))
}

# The first three columns of a BED file (plain or gzipped).
read_bed_regions <- function(path) {
  lines <- readLines(path, warn = FALSE)
  lines <- lines[nzchar(lines) & !grepl("^(#|track|browser)", lines)]
  fields <- strsplit(lines, "[ \t]+")
  column <- function(i) vapply(fields, `[`, "", i)
  data.frame(chr = column(1L), start = as.integer(column(2L)), end = as.integer(column(3L)),
             stringsAsFactors = FALSE)
}
