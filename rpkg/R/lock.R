# An output directory belongs to one run at a time.  The lock is a directory
# made atomically inside it, holding its owner's process id; a lock whose
# owner is gone (a killed session) is taken over, so none stays stuck.

lock_outdir <- function(outdir) {
  dir.create(outdir, recursive = TRUE, showWarnings = FALSE)
  lock <- file.path(outdir, lock_name)
  for (attempt in seq_len(3L)) {
    if (dir.create(lock, showWarnings = FALSE)) {
      writeLines(as.character(Sys.getpid()), file.path(lock, "pid"))
      return(lock)
    }
    owner <- lock_owner(lock)
    if (!is.na(owner)) {
      stop(sprintf("outdir %s is in use by another run (process %d); wait for it to end or choose another outdir",
                   outdir, owner), call. = FALSE)
    }
    unlink(lock, recursive = TRUE)
  }
  stop(sprintf("cannot lock outdir %s", outdir), call. = FALSE)
}

unlock_outdir <- function(lock) unlink(lock, recursive = TRUE)

# The live owner of a lock, or NA when the lock is stale.  A lock just made
# may not hold its process id yet: it counts as held for a few seconds.
lock_owner <- function(lock) {
  pid_file <- file.path(lock, "pid")
  owner <- suppressWarnings(as.integer(readLines(pid_file, n = 1L, warn = FALSE)))
  if (length(owner) != 1L || is.na(owner)) {
    made <- file.mtime(lock)
    young <- !is.na(made) && difftime(Sys.time(), made, units = "secs") < 5
    return(if (young) -1L else NA_integer_)
  }
  if (process_alive(owner)) owner else NA_integer_
}

process_alive <- function(pid) {
  if (dir.exists("/proc/self")) dir.exists(file.path("/proc", pid)) else isTRUE(tools::pskill(pid, 0L))
}
