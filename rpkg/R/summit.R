# Summits: where in each region the ChIP coverage peaks, from the signal
# track the engine scanned.  The narrowPeak format carries it as an offset
# from the region's start.

# A signal track: one line per change point (name, position, height).
read_signal <- function(path) {
  t <- scan(path, what = list(NULL, 0L, 0L), flush = TRUE, quiet = TRUE)
  o <- order(t[[2L]])
  list(positions = t[[2L]][o], heights = t[[3L]][o])
}

# The middle of the first highest stretch of each region (0-based position);
# NA where the chromosome has no signal track.
region_summits <- function(result, sgr_prefix, sgr_suffix) {
  summit <- rep(NA_integer_, nrow(result))
  for (chr in unique(result$chr)) {
    path <- paste0(sgr_prefix, chr, sgr_suffix)
    if (!file.exists(path)) next
    track <- read_signal(path)
    positions <- track$positions
    heights <- c(0L, track$heights) # index 1 stands for "before the first change point"
    rows <- which(result$chr == chr)
    start <- result$start[rows]
    end <- result$end[rows]
    first <- findInterval(start, positions) # the change point in force at the start, 0 for none
    last <- findInterval(end - 1L, positions)
    for (j in seq_along(rows)) {
      points <- first[j]:last[j]
      top <- points[which.max(heights[points + 1L])]
      from <- if (top == 0L) start[j] else max(positions[top], start[j])
      to <- if (top < length(positions)) min(positions[top + 1L], end[j]) else end[j]
      summit[rows[j]] <- as.integer((from + to - 1L) %/% 2L)
    }
  }
  summit
}
