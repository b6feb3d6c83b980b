# One engine call in a process of its own: a fatal error in the engine ends
# this process, and the caller turns its exit status and message into an R
# error.  The job, whose path is the one argument, is an .rds file with the
# two library paths, the 29 entry arguments and the seed (NULL seeds from the
# clock).
job_file <- commandArgs(trailingOnly = TRUE)[1L]
job <- readRDS(job_file)
dyn.load(job$core, local = FALSE) # brenvik_main binds to the engine's names in the core
dyn.load(job$main)
# NAOK: an infinite q-value cut-off (report every region) is a valid setting.
if (is.null(job$seed)) {
  invisible(do.call(.C, c(list("BrenvikMain"), job$args, NAOK = TRUE, PACKAGE = "brenvik_main")))
} else {
  invisible(do.call(.C, c(list("BrenvikMainSeeded"), job$args, list(job$seed), NAOK = TRUE, PACKAGE = "brenvik_main")))
}
status <- readLines("/proc/self/status")
writeLines(sub("^VmHWM:\\s*", "", grep("^VmHWM:", status, value = TRUE)), job$memory_file)
