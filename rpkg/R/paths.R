# Where the native parts live.  A build named by the option or the environment
# wins over the copy made at install, so a developer can point an installed
# package at a fresh (or sanitizer) build without reinstalling it; without
# either, a package installed with the command (`make install`, the Debian
# package) runs the brenvik on the PATH and the parts installed beside it.

engine_dirs <- function() {
  dirs <- c(getOption("brenvik.build", ""), Sys.getenv("BRENVIK_BUILD", ""),
            system.file("engine", package = "brenvik"), installed_dirs())
  dirs[nzchar(dirs)]
}

# The directories of the brenvik on the PATH, links resolved: its own (a
# build holds every part there) and its prefix's parts directory.
installed_dirs <- function() {
  command <- Sys.which(engine_files[["call"]])
  if (!nzchar(command)) return(character(0))
  bin <- dirname(normalizePath(command))
  c(file.path(dirname(bin), installed_parts_dir), bin)
}

# Path of one native part ("core", "main" or "call"); an R
# error that says where it was looked for when it is missing.
engine_path <- function(what, dirs = engine_dirs()) {
  file <- engine_files[[what]]
  for (dir in dirs) {
    path <- file.path(dir, file)
    if (file.exists(path)) return(normalizePath(path))
  }
  looked <- c(if (length(dirs)) sprintf("looked in %s", paste(dirs, collapse = ", ")),
              if (!nzchar(Sys.which(engine_files[["call"]]))) "no brenvik on the PATH")
  if (!length(dirs)) looked <- c(looked, "the package holds no engine of its own")
  advice <- paste("install brenvik (`make install` in its checkout, or its Debian package) so that `brenvik` is on",
                  "the PATH, or point options(brenvik.build = ) or BRENVIK_BUILD at a build of the project")
  stop(sprintf("cannot find %s (%s): %s", file, paste(looked, collapse = "; "), advice), call. = FALSE)
}

brenvik_available <- function() {
  all(vapply(names(engine_files), function(what) {
    tryCatch(nzchar(engine_path(what)), error = function(e) FALSE)
  }, logical(1)))
}

rscript_path <- function() file.path(R.home("bin"), "Rscript")

# Runs a native tool from its argument vector (no shell reads it) and waits;
# gives the exit status and both outputs as lines.  With echo the standard
# output goes to the console as it comes, so long steps show their progress.
# `env`: the tool's environment, as processx takes it (NULL: the session's).
run_tool <- function(path, args, echo = FALSE, env = NULL) {
  shown <- if (echo) function(line) cat(line, "\n", sep = "") else NULL
  outcome <- run_process(path, args, env = env, on_stdout = shown)
  list(status = outcome$status, stdout = if (echo) character(0) else outcome$stdout, stderr = outcome$stderr)
}

# A process of ours, waited for.  It is supervised, so it ends with this
# session however the session ends.  An interrupt asks it to stop (SIGTERM:
# it removes what it made) and kills it when it has not within two seconds;
# the interrupt then goes on.  Each line it writes goes to the callback of
# its stream, if any, and is kept.
run_process <- function(path, args, env = NULL, on_stdout = NULL, on_stderr = NULL) {
  p <- processx::process$new(path, as.character(args), stdout = "|", stderr = "|", env = env, supervise = TRUE,
                             cleanup = TRUE)
  on.exit(stop_process(p))
  said <- new.env() # each stream's lines, kept as they come
  said$stdout <- said$stderr <- character(0)
  take <- function(lines, stream, callback) {
    if (!length(lines)) return()
    if (!is.null(callback)) for (line in lines) callback(line)
    said[[stream]] <- c(said[[stream]], lines)
  }
  while (p$is_incomplete_output() || p$is_incomplete_error()) {
    p$poll_io(500L)
    take(p$read_output_lines(), "stdout", on_stdout)
    take(p$read_error_lines(), "stderr", on_stderr)
  }
  p$wait()
  list(status = p$get_exit_status(), stdout = said$stdout, stderr = said$stderr)
}

stop_process <- function(p) {
  if (!p$is_alive()) return(invisible())
  p$signal(tools::SIGTERM)
  p$wait(2000L)
  if (p$is_alive()) p$kill()
  invisible()
}


# The error of a failed step carries what the tool said on standard error.
tool_error <- function(step, result) {
  said <- result$stderr
  if (!length(said)) said <- utils::tail(result$stdout, 5)
  if (!length(said)) said <- sprintf("exit status %d", result$status)
  stop(sprintf("%s failed: %s", step, paste(said, collapse = "\n")), call. = FALSE)
}
