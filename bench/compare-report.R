# Prints the comparison table from what bench/compare left in its work dir:
# timings.tsv (one line per timed run), each size's peak files, and the stage
# split of each size's profiled run.
# Usage: Rscript compare-report.R WORKDIR
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 1L) stop("usage: compare-report.R WORKDIR")
work <- args[[1]]
top_n <- 1000L
options(width = 250)

# Fraction of the intervals of `a` that overlap at least one interval of `b`,
# both 0-based half-open; per chromosome, b's ends as a running maximum over
# its sorted starts answer "does any b starting before a's end reach past a's
# start".
overlap_fraction <- function(a, b) {
  if (nrow(a) == 0L) return(NA_real_)
  hit <- logical(nrow(a))
  for (chr in unique(a$chr)) {
    ia <- which(a$chr == chr)
    bc <- b[b$chr == chr, , drop = FALSE]
    if (nrow(bc) == 0L) next
    o <- order(bc$start)
    starts <- bc$start[o]
    reach <- cummax(bc$end[o])
    k <- findInterval(a$end[ia] - 1, starts) # b intervals starting at or before a's last base
    hit[ia] <- k > 0L & reach[pmax(k, 1L)] > a$start[ia]
  }
  mean(hit)
}

# A narrowPeak file as chr, start, end, q-value; ranked by file order (ours:
# the report's order, most significant first) or by the p-value column
# (-log10) and then the fold enrichment (the reference's).
read_peaks <- function(path, by_pvalue) {
  if (!file.exists(path) || file.size(path) == 0)
    return(data.frame(chr = character(), start = numeric(), end = numeric(), qvalue = numeric()))
  p <- read.delim(path, header = FALSE, colClasses = c("character", "numeric", "numeric", rep("NULL", 3),
                                                       "numeric", "numeric", "numeric", "NULL"))
  names(p) <- c("chr", "start", "end", "fold", "mlog10p", "mlog10q")
  if (by_pvalue) p <- p[order(-p$mlog10p, -p$fold), , drop = FALSE]
  data.frame(chr = p$chr, start = p$start, end = p$end, qvalue = 10^-p$mlog10q)
}

timings <- read.delim(file.path(work, "timings.tsv"), colClasses = c(tool = "character"))
timings$cpu <- timings$user + timings$sys
ok <- timings$status == 0L
sizes <- unique(timings$size)

fmt <- function(x, digits = 2) ifelse(is.na(x), "-", formatC(x, format = "f", digits = digits))
ratio <- function(x) ifelse(is.na(x), "-", paste0(formatC(x, format = "f", digits = 2), "x"))

# Ratios pair runs that ran back to back, so a drift of the machine's speed
# touches both sides of a pair alike.
paired_ratio <- function(t, size, column) {
  ours <- t[t$size == size & t$tool == "ours", ]
  ref <- t[t$size == size & t$tool == "reference", ]
  pairs <- merge(ours, ref, by = "run")
  pairs <- pairs[pairs$status.x == 0L & pairs$status.y == 0L, ]
  if (nrow(pairs) == 0L) return(NA_real_)
  median(pairs[[paste0(column, ".x")]] / pairs[[paste0(column, ".y")]])
}

rows <- list()
quality <- list()
for (s in sizes) {
  ours_peaks <- read_peaks(file.path(work, "out", sprintf("ours-%sx", s), "peaks.narrowPeak"), FALSE)
  ref_peaks <- read_peaks(file.path(work, "out", sprintf("reference-%sx", s), "reference_peaks.narrowPeak"), TRUE)
  figures <- list()
  for (tool in c("ours", "reference")) {
    t <- timings[timings$size == s & timings$tool == tool, ]
    good <- t[t$status == 0L, ]
    med <- function(col) {
      if (nrow(good) > 0L && !is.null(good[[col]])) median(good[[col]], na.rm = TRUE) else NA_real_
    }
    called <- if (tool == "ours") ours_peaks else ref_peaks
    peaks <- if (nrow(good) == 0L) NA_integer_ else nrow(called)
    q05 <- if (nrow(good) == 0L) NA_integer_ else sum(called$qvalue <= 0.05)
    figures[[tool]] <- c(wall = med("wall"), cpu = med("cpu"), rss = med("rss_kb") / 1024, peaks = peaks,
                         q05 = q05)
    rows[[length(rows) + 1L]] <- data.frame(
      size = paste0(s, "x"), chip_reads = t$reads[1], tool = tool, runs = sprintf("%d/%d", nrow(good), nrow(t)),
      wall_s = fmt(figures[[tool]][["wall"]]), cpu_s = fmt(figures[[tool]][["cpu"]]),
      peak_rss_MB = fmt(figures[[tool]][["rss"]], 0), peaks = fmt(peaks, 0), at_q_0.05 = fmt(q05, 0),
      wall_s_per_M_reads = fmt(figures[[tool]][["wall"]] / (t$reads[1] / 1e6)),
      engine_wall_s = fmt(med("engine_wall")), engine_rss_MB = fmt(med("engine_rss_kb") / 1024, 0))
  }
  rows[[length(rows) + 1L]] <- data.frame(
    size = paste0(s, "x"), chip_reads = "", tool = "ours/reference", runs = "",
    wall_s = ratio(paired_ratio(timings, s, "wall")), cpu_s = ratio(paired_ratio(timings, s, "cpu")),
    peak_rss_MB = ratio(figures$ours[["rss"]] / figures$reference[["rss"]]),
    peaks = ratio(figures$ours[["peaks"]] / figures$reference[["peaks"]]),
    at_q_0.05 = ratio(figures$ours[["q05"]] / figures$reference[["q05"]]), wall_s_per_M_reads = "",
    engine_wall_s = "", engine_rss_MB = "")
  both <- !is.na(figures$ours[["peaks"]]) && !is.na(figures$reference[["peaks"]])
  percent <- function(a, b) if (both) fmt(100 * overlap_fraction(head(a, top_n), b), 1) else "-"
  quality[[length(quality) + 1L]] <- data.frame(
    size = paste0(s, "x"), ours_top_in_reference = percent(ours_peaks, ref_peaks),
    reference_top_in_ours = percent(ref_peaks, ours_peaks))
}

show <- function(title, df) {
  cat("\n", title, "\n", sep = "")
  print(df, row.names = FALSE, right = TRUE)
}

show(paste("Whole job, median over runs (ours: preparation + engine through R; reference: callpeak);",
           "peaks: as each reports them by default; engine_*: our engine process alone"),
     do.call(rbind, rows))
# Time against reads: linear growth keeps wall time per read flat across sizes.
if (length(sizes) > 1L) {
  growth <- do.call(rbind, lapply(c("ours", "reference"), function(tool) {
    t <- timings[timings$tool == tool & timings$status == 0L, ]
    wall <- vapply(sizes, function(s) median(t$wall[t$size == s]), numeric(1))
    reads <- vapply(sizes, function(s) timings$reads[timings$size == s][1], numeric(1))
    data.frame(tool = tool, size = paste0(sizes, "x"), reads_vs_smallest = ratio(reads / reads[1]),
               wall_vs_smallest = ratio(wall / wall[1]))
  }))
  show("Growth of wall time with the number of reads", growth)
}
show(sprintf("Quality: %% of each caller's top %d peaks that overlap any peak of the other", top_n),
     do.call(rbind, quality))

stage_files <- file.path(work, "prof", sprintf("ours-%sx.stages", sizes))
if (any(file.exists(stage_files))) {
  split <- list()
  for (k in which(file.exists(stage_files))) {
    st <- read.delim(stage_files[k], header = FALSE, col.names = c("stage", "seconds"))
    total <- sum(st$seconds)
    cells <- sprintf("%s (%s%%)", fmt(st$seconds), fmt(100 * st$seconds / total, 0))
    names(cells) <- st$stage
    split[[length(split) + 1L]] <- data.frame(size = paste0(sizes[k], "x"), as.list(cells),
                                              total_cpu_s = fmt(total), check.names = FALSE)
  }
  show(paste("Our CPU time by stage, from a profiled run (engine_other: the engine process's R start-up,",
             "library loading and C library calls the unwinder could not place; R_session: the user's R",
             "process: start-up, checks, reading and writing the results)"),
       do.call(rbind, split))
}
