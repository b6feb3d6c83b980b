# The installed package's own engine and tools against those of a build of
# the checkout: on the same reads and seed, byte-identical result files.
#   Rscript same_output.R LIBRARY BUILD
args <- commandArgs(trailingOnly = TRUE)
library(brenvik, lib.loc = args[1])
sim <- brenvik_simulate(tempfile("sim-"), seed = 2)
call_files <- c("same_peaks.narrowPeak", "same_summits.bed")
engine_files <- c("regions.txt", "report.txt", "engine.log")
compared <- c(call_files, engine_files)
# The command's files from a call, and the engine's from its own entry on the
# run directory the call kept.
files_of <- function(build) {
  options(brenvik.build = build) # "" leaves the installed copy
  out <- tempfile("out-")
  brenvik_call(sim$chip, sim$control, chrom_sizes = sim$chrom_sizes, outdir = out, name = "same", seed = 7,
               keep_run = TRUE, verbose = FALSE)
  engine <- tempfile("engine-")
  brenvik_run(file.path(out, "same_run"), outdir = engine, seed = 7, verbose = FALSE)
  paths <- c(file.path(out, call_files), file.path(engine, engine_files))
  lapply(stats::setNames(paths, compared), function(f) readBin(f, "raw", file.size(f)))
}
installed <- files_of("")
built <- files_of(normalizePath(args[2]))
differ <- compared[!mapply(identical, installed, built)]
if (length(differ)) {
  cat("FAIL: the installed engine and the build's differ in", paste(differ, collapse = ", "), "\n")
  quit(status = 1)
}
cat(sprintf("same output from the installed engine and the build's (%d bytes of peaks)\n",
            length(installed[["same_peaks.narrowPeak"]])))
