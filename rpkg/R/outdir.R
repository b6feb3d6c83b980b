# An output directory belongs to one run at a time, and holds nothing of its
# user's that a run may overwrite or remove.  The same rules as the command
# line's: a directory must be new, empty, or marked as ours (the marker lists
# every file a run put there), and a file named like a result that the marker
# does not list is the user's.  The lock is a directory made atomically
# inside it, holding its owner's process id; a lock whose owner is gone (a
# killed session) is taken over, so none stays stuck.


# Claims outdir for a run that writes `files`: refuses a foreign directory or
# a user's file of one of those names, then takes the lock and removes what
# an interrupted run staged there.
claim_outdir <- function(outdir, files) {
  if (dir.exists(outdir)) {
    # A lock and staged names may be a run's that started a moment ago.
    present <- list.files(outdir, all.files = TRUE, no.. = TRUE)
    present <- present[present != lock_name & !startsWith(present, temp_prefix)]
    ours <- marked_files(outdir)
    if (length(present) && is.null(ours))
      stop(sprintf("outdir %s holds files and is not a brenvik output directory (no %s marker); %s", outdir,
                   marker_name, "choose a new or empty directory"), call. = FALSE)
    theirs <- setdiff(intersect(files, present), ours)
    if (length(theirs))
      stop(sprintf("%s exists and was not written by brenvik; move it or choose another outdir",
                   file.path(outdir, theirs[1L])), call. = FALSE)
  }
  lock <- lock_outdir(outdir)
  if (is.null(marked_files(outdir))) record_files(outdir, character(0))
  unlink(list.files(outdir, pattern = staged_pattern, all.files = TRUE, full.names = TRUE), recursive = TRUE)
  lock
}

# The files the marker lists, or NULL when there is no marker of ours.
marked_files <- function(outdir) {
  path <- file.path(outdir, marker_name)
  if (!file.exists(path)) return(NULL)
  lines <- readLines(path, warn = FALSE)
  if (!length(lines) || lines[1L] != marker_first_line) return(NULL)
  c(marker_name, lines[-1L][nzchar(lines[-1L])])
}

record_files <- function(outdir, files) {
  listed <- unique(c(setdiff(marked_files(outdir), marker_name), files))
  staged <- tempfile(paste0(temp_prefix, "marker-"), tmpdir = outdir)
  write_checked(staged, function() writeLines(c(marker_first_line, listed), staged))
  if (!file.rename(staged, file.path(outdir, marker_name)))
    stop(sprintf("cannot write %s", file.path(outdir, marker_name)), call. = FALSE)
}

lock_outdir <- function(outdir) {
  if (!dir.exists(outdir) && !dir.create(outdir, recursive = TRUE, showWarnings = FALSE))
    stop(sprintf("cannot create outdir %s", outdir), call. = FALSE)
  if (file.access(outdir, 2L) != 0L)
    stop(sprintf("cannot write into outdir %s: it is read-only or not yours to write", outdir), call. = FALSE)
  lock <- file.path(outdir, lock_name)
  for (attempt in seq_len(3L)) {
    if (dir.create(lock, showWarnings = FALSE)) {
      pid_file <- file.path(lock, "pid")
      write_checked(pid_file, function() writeLines(as.character(Sys.getpid()), pid_file))
      return(lock)
    }
    owner <- lock_owner(lock)
    if (!is.na(owner)) {
      held <- if (owner > 0L) sprintf("is held by process %d", owner) else "was just taken"
      stop(sprintf("outdir %s is in use by another run: its lock %s %s; wait for that run to end or choose another outdir",
                   outdir, lock, held), call. = FALSE)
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

# Runs `write()`, which writes `path`.  R only warns when a write fails (a
# full disk loses what it wrote at the close): here that is an error naming
# the file, once the write has finished closing what it opened.
write_checked <- function(path, write) {
  warned <- new.env()
  warned$messages <- NULL
  withCallingHandlers(write(), warning = function(w) {
    warned$messages <- c(warned$messages, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  if (length(warned$messages)) stop(sprintf("cannot write %s: %s", path, warned$messages[1L]), call. = FALSE)
  invisible(path)
}
