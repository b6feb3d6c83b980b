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
    for (i in which(result$chr == chr)) {
      steps <- steps_within(track$positions, track$heights, result$start[i], result$end[i])
      top <- which.max(steps$y[-length(steps$y)])
      summit[i] <- as.integer((steps$x[top] + steps$x[top + 1L] - 1L) %/% 2L)
    }
  }
  summit
}
