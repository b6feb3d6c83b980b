# The package passes R CMD check (examples run against this build's engine).
source(file.path(Sys.getenv("BRENVIK_SOURCE", "."), "tests/r/helpers.R"))

work <- tempfile("rpkg-check-")
dir.create(work)
r <- file.path(R.home("bin"), "R")
env <- sprintf("BRENVIK_BUILD=%s", normalizePath(build_dir))
log <- file.path(work, "log.txt")
owd <- setwd(work)
built <- system2(r, c("CMD", "build", shQuote(file.path(source_dir, "rpkg"))), stdout = log, stderr = log, env = env)
check_equal(built, 0L, "R CMD build")
tarball <- list.files(work, pattern = "^brenvik_.*[.]tar[.]gz$")
checked <- system2(r, c("CMD", "check", "--no-manual", tarball), stdout = log, stderr = log, env = env)
setwd(owd)
output <- readLines(log, warn = FALSE)
check_equal(checked, 0L, "R CMD check exit status")
check(any(output == "Status: OK") || any(grepl("^Status: [0-9]+ NOTE", output)),
      paste(c("R CMD check found errors or warnings:", grep("ERROR|WARNING", output, value = TRUE)), collapse = "\n"))
check(any(grepl("engine taken from", readLines(file.path(work, "brenvik.Rcheck", "00install.out")))),
      "the checked package found the engine, so its examples ran it")
if (failures > 0L) cat(output, sep = "\n")
finish()
