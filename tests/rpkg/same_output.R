# The installed package's own engine and tools against those of a build of
# the checkout: on the same reads and seed, byte-identical result files.
#   Rscript same_output.R LIBRARY BUILD
args <- commandArgs(trailingOnly = TRUE)
library(brenvik, lib.loc = args[1])
sim <- brenvik_simulate(tempfile("sim-"), seed = 2)
compared <- c("regions.txt", "report.txt", "engine.log", "peaks.narrowPeak", "peaks.bed")
files_of <- function(build) {
  options(brenvik.build = build) # "" leaves the installed copy
  out <- tempfile("out-")
  brenvik_call(sim$chip, sim$control, genome = NULL, chrom_sizes = sim$chrom_sizes, outdir = out, seed = 7,
               verbose = FALSE)
  lapply(stats::setNames(file.path(out, compared), compared), function(f) readBin(f, "raw", file.size(f)))
}
installed <- files_of("")
built <- files_of(normalizePath(args[2]))
differ <- compared[!mapply(identical, installed, built)]
if (length(differ)) {
  cat("FAIL: the installed engine and the build's differ in", paste(differ, collapse = ", "), "\n")
  quit(status = 1)
}
cat(sprintf("same output from the installed engine and the build's (%d bytes of peaks)\n",
            length(installed[["peaks.narrowPeak"]])))
