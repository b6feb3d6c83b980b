# Where the native parts live.  A build named by the option or the environment
# wins over the copy made at install, so a developer can point an installed
# package at a fresh (or sanitizer) build without reinstalling it.

engine_dirs <- function() {
  dirs <- c(getOption("brenvik.build", ""), Sys.getenv("BRENVIK_BUILD", ""),
            system.file("engine", package = "brenvik"))
  dirs[nzchar(dirs)]
}

# Path of one native part ("core", "main", "prep" or "simdata"); an R error
# that says where it was looked for when it is missing.
engine_path <- function(what) {
  file <- engine_files[[what]]
  dirs <- engine_dirs()
  for (dir in dirs) {
    path <- file.path(dir, file)
    if (file.exists(path)) return(normalizePath(path))
  }
  looked <- if (length(dirs)) sprintf("looked in %s", paste(dirs, collapse = ", "))
            else "the installed package holds no engine"
  advice <- "reinstall the package, or point options(brenvik.build = ) or BRENVIK_BUILD at a build of the project"
  stop(sprintf("cannot find %s (%s): %s", file, looked, advice), call. = FALSE)
}

brenvik_available <- function() {
  all(vapply(names(engine_files), function(what) {
    tryCatch(nzchar(engine_path(what)), error = function(e) FALSE)
  }, logical(1)))
}

rscript_path <- function() file.path(R.home("bin"), "Rscript")

# Runs a native tool with its output in files; gives the exit status and both
# outputs.  With echo the tool's standard output goes to the console as it
# comes, so long steps show their progress.
run_tool <- function(path, args, echo = FALSE) {
  out <- tempfile("brenvik-out-")
  err <- tempfile("brenvik-err-")
  on.exit(unlink(c(out, err)))
  status <- system2(path, shQuote(args), stdout = if (echo) "" else out, stderr = err)
  list(status = status, stdout = if (echo) character(0) else readLines(out, warn = FALSE),
       stderr = readLines(err, warn = FALSE))
}

# A native tool started without waiting for it, its outputs in files and its
# standard input a pipe from the caller, which works on meanwhile and collects
# it with finish_tool (closing its input).  It runs in the session's process
# group, so an interrupt stops it as it stops the session.  `tmpdir`, when
# given, is its TMPDIR.
start_tool <- function(path, args, tmpdir = NULL) {
  out <- tempfile("brenvik-out-")
  err <- tempfile("brenvik-err-")
  command <- sprintf("%s > %s 2> %s", paste(shQuote(c(path, args)), collapse = " "), shQuote(out), shQuote(err))
  if (!is.null(tmpdir)) command <- paste0("TMPDIR=", shQuote(tmpdir), " ", command)
  list(pipe = pipe(command, "w"), out = out, err = err)
}

# Waits for a started tool; its exit status (128 + the signal when a signal
# ended it) and both outputs, as run_tool gives them.
finish_tool <- function(job) {
  on.exit(unlink(c(job$out, job$err)))
  status <- close(job$pipe)
  status <- if (is.null(status)) 0L else if (status %% 256L == 0L) status %/% 256L else 128L + status %% 128L
  list(status = as.integer(status), stdout = readLines(job$out, warn = FALSE),
       stderr = readLines(job$err, warn = FALSE))
}

# The error of a failed step carries what the tool said on standard error.
tool_error <- function(step, result) {
  said <- result$stderr
  if (!length(said)) said <- utils::tail(result$stdout, 5)
  if (!length(said)) said <- sprintf("exit status %d", result$status)
  stop(sprintf("%s failed: %s", step, paste(said, collapse = "\n")), call. = FALSE)
}
