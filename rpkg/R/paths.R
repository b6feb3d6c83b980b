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

# Runs a native tool from its argument vector (no shell reads it) and waits;
# the tool is supervised, so it ends with this session however the session
# ends, and an interrupt stops it.  Gives the exit status and both outputs as
# lines; with echo the standard output goes to the console as it comes, so
# long steps show their progress.  `env`: the tool's environment, as
# processx takes it (NULL: the session's).
run_tool <- function(path, args, echo = FALSE, env = NULL) {
  shown <- if (echo) function(line, proc) cat(line, "\n", sep = "") else NULL
  outcome <- processx::run(path, as.character(args), error_on_status = FALSE, stdout_line_callback = shown,
                           env = env, supervise = TRUE)
  list(status = outcome$status, stdout = if (echo) character(0) else lines_of(outcome$stdout),
       stderr = lines_of(outcome$stderr))
}

lines_of <- function(text) if (!nzchar(text)) character(0) else strsplit(text, "\n", fixed = TRUE)[[1L]]

# The error of a failed step carries what the tool said on standard error.
tool_error <- function(step, result) {
  said <- result$stderr
  if (!length(said)) said <- utils::tail(result$stdout, 5)
  if (!length(said)) said <- sprintf("exit status %d", result$status)
  stop(sprintf("%s failed: %s", step, paste(said, collapse = "\n")), call. = FALSE)
}
