# A run puts its files in place one by one, so a reader of several files
# while a run commits could take some from each run.  The output directory's
# marker numbers every commit and says when one is under way: what `read()`
# returns is kept only when the marker said "done" under the same number
# before and after it.  A commit takes milliseconds; one that stays under way
# while no run holds the directory's lock was stopped halfway (the machine
# went down, the run was killed), and its files are a mix.

commit_line <- function(outdir) {
  marker <- file.path(outdir, marker_name)
  lines <- if (file.exists(marker)) readLines(marker, warn = FALSE) else character(0)
  line <- lines[startsWith(lines, paste0(marker_commit[["key"]], "\t"))]
  if (length(line)) line[1L] else ""  # no marker (files copied elsewhere): nothing to compare
}

commit_under_way <- function(line) endsWith(line, paste0("\t", marker_commit[["writing"]]))

# Whether the process named in the directory's lock is alive.
lock_held <- function(outdir) {
  lock <- file.path(outdir, lock_name)
  pid <- if (file.exists(lock)) suppressWarnings(as.integer(readLines(lock, n = 1L, warn = FALSE))) else NA_integer_
  length(pid) == 1L && !is.na(pid) && isTRUE(tools::pskill(pid, 0L))
}

read_consistent <- function(outdir, read, wait = 30) {
  started <- Sys.time()
  repeat {
    before <- commit_line(outdir)
    if (!commit_under_way(before)) {
      value <- read()
      if (identical(commit_line(outdir), before)) return(value)
    } else if (!lock_held(outdir) && identical(commit_line(outdir), before)) {
      stop(sprintf("'%s' holds a mix of two runs' files: the run putting its files in place was stopped halfway; run it again",
                   outdir), call. = FALSE)
    }
    if (as.numeric(difftime(Sys.time(), started, units = "secs")) > wait)
      stop(sprintf("the results in '%s' were being replaced for over %s s while read; read them again", outdir, wait),
           call. = FALSE)
    Sys.sleep(0.05)
  }
}
