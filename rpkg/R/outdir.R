# An output directory belongs to one run at a time, and holds nothing of its
# user's that a run may overwrite or remove.  The rules are the command
# line's, and so is the code: `brenvik hold-outdir` claims the directory for
# the files of a run (the same lock as a call's, the same marker), holds it
# while this session stages the files, and puts them in place when told to.
# If this session ends or stops it first, it removes what was staged.


# Claims outdir for a run that writes `files`, staged in the directory that
# staging_dir() names; an error in the command's words when it is refused.
hold_outdir <- function(outdir, files) {
  p <- processx::process$new(engine_path("call"), c("hold-outdir", outdir, Sys.getpid(), files), stdin = "|",
                             stdout = "|", stderr = "|", supervise = TRUE, cleanup = TRUE)
  said <- character(0)
  while (p$is_alive() && !length(said)) {
    p$poll_io(1000L)
    said <- p$read_output_lines(n = 1L)
  }
  if (!identical(said, "ready")) {
    p$wait()
    refusal <- sub("^brenvik hold-outdir: error: ", "", p$read_all_error_lines())
    stop(if (length(refusal)) paste(refusal, collapse = "\n") else sprintf("cannot claim outdir %s", outdir),
         call. = FALSE)
  }
  p
}

staging_dir <- function(outdir) file.path(outdir, staging_name)

# Puts the staged files in place, recorded in the marker.
commit_outdir <- function(holder, outdir) {
  holder$write_input("commit\n")
  holder$wait()
  if (holder$get_exit_status() != 0L) {
    said <- sub("^brenvik hold-outdir: error: ", "", holder$read_all_error_lines())
    stop(paste(c(sprintf("cannot move the results into %s", outdir), said), collapse = ": "), call. = FALSE)
  }
}

# Gives the directory up: what was staged is removed unless committed.
release_outdir <- function(holder) stop_process(holder)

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
