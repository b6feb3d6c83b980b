# Summits: where in each region the ChIP coverage peaks, from the signal
# track the engine scanned.  The narrowPeak format carries it as an offset
# from the region's start.

# A signal track: one line per change point (name, position, height).
read_signal <- function(path) {
  t <- scan(path, what = list(NULL, 0L, 0L), flush = TRUE, quiet = TRUE)
  positions <- t[[2L]]
  heights <- t[[3L]]
  if (is.unsorted(positions)) { # the preparation writes them in order; anything else is sorted here
    o <- order(positions)
    positions <- positions[o]
    heights <- heights[o]
  }
  list(positions = positions, heights = heights)
}

# The stems of the engine slots min_cnum..max_cnum that hold a contig of the
# run directory; every slot's name when the files were given directly.
run_stems <- function(rundir, min_cnum, max_cnum) {
  if (max_cnum < min_cnum) return(character(0))
  slots <- engine_slot_names[min_cnum:max_cnum]
  if (is.null(rundir)) slots else intersect(slots, read_contigs(rundir)$stem)
}

# The tracks of the named chromosomes that have one, by name.  What reading
# them leaves behind is collected every few MB read.
read_signals <- function(chrs, sgr_prefix, sgr_suffix) {
  paths <- stats::setNames(paste0(sgr_prefix, chrs, sgr_suffix), chrs)
  paths <- paths[file.exists(paths)]
  tracks <- list()
  unread <- 0
  for (chr in names(paths)) {
    tracks[[chr]] <- read_signal(paths[[chr]])
    unread <- unread + file.size(paths[[chr]])
    if (unread > 4e6) {
      gc(full = FALSE)
      unread <- 0
    }
  }
  tracks
}

# The middle of the first highest stretch of each region (0-based position);
# NA where the chromosome has no signal track.  `tracks` holds the tracks
# read beforehand; those of other chromosomes are read here.
region_summits <- function(result, sgr_prefix, sgr_suffix, tracks = NULL) {
  summit <- rep(NA_integer_, nrow(result))
  chrs <- unique(result$chr)
  tracks <- c(tracks, read_signals(setdiff(chrs, names(tracks)), sgr_prefix, sgr_suffix))
  for (chr in intersect(chrs, names(tracks))) {
    rows <- which(result$chr == chr)
    summit[rows] <- track_summits(tracks[[chr]], result$start[rows], result$end[rows])
  }
  summit
}

# Summits of regions [start, end) on one track, all regions at once: every
# region's change points in one vector, the first highest of each found by
# one stable ordering.
track_summits <- function(track, start, end) {
  positions <- track$positions
  heights <- c(0L, track$heights) # index 1 stands for "before the first change point"
  first <- findInterval(start, positions) # the change point in force at the start, 0 for none
  last <- findInterval(end - 1L, positions)
  size <- pmax(last - first + 1L, 1L)
  region <- rep.int(seq_along(start), size)
  points <- sequence(size, from = first)
  o <- order(region, -heights[points + 1L], method = "radix")
  top <- points[o][!duplicated(region[o])]
  from <- ifelse(top == 0L, start, pmax(positions[pmax(top, 1L)], start))
  to <- ifelse(top < length(positions), pmin(positions[top + 1L], end), end)
  as.integer((from + to - 1L) %/% 2L)
}
