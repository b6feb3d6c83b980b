# One engine call in a process of its own: a fatal error in the engine ends
# this process, and the caller turns its exit status and message into an R
# error.  The caller starts this process early and writes the path of the job
# on its standard input once the job is known, or closes it without one when
# there is none after all.  The job is an .rds file with the two library
# paths, the 29 entry arguments and the seed (NULL seeds from the clock).
input <- file("stdin")
job_file <- readLines(input, n = 1L)
close(input)
if (!length(job_file)) quit(save = "no")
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
