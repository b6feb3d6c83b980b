# Shared by the R package tests: install the package as a user would and load
# it.  The install works on a copy of rpkg/, because its configure step
# copies the build into the source it runs in and tests run side by side.
source(file.path(Sys.getenv("BRENVIK_SOURCE", "."), "tests/r/helpers.R"))

load_rpkg <- function() {
  src <- tempfile("rpkg-src-")
  lib <- tempfile("rpkg-lib-")
  dir.create(src)
  dir.create(lib)
  file.copy(file.path(source_dir, "rpkg"), src, recursive = TRUE)
  log <- tempfile()
  # The installing R must not start under the sanitizer runtimes of the test process.
  status <- system2(file.path(R.home("bin"), "R"), c("CMD", "INSTALL", "-l", lib, file.path(src, "rpkg")),
                    stdout = log, stderr = log,
                    env = c(sprintf("BRENVIK_BUILD=%s", normalizePath(build_dir)), "LD_PRELOAD="))
  if (status != 0L) {
    cat(readLines(log), sep = "\n")
    stop("installing the package failed")
  }
  library(brenvik, lib.loc = lib)
}

# The condition message of `expr`, or NA when it raised none.
error_of <- function(expr) tryCatch({ expr; NA_character_ }, error = conditionMessage)

write_lines_to <- function(path, lines) {
  dir.create(dirname(path), recursive = TRUE, showWarnings = FALSE)
  writeLines(lines, path)
  invisible(path)
}
