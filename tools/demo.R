# The built-in demo: simulated reads with planted enriched regions, peaks
# called through the installed R package, recall and precision against what
# was planted, and the plots.  Usage: Rscript tools/demo.R BUILD_DIR
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 1L) stop("usage: Rscript tools/demo.R BUILD_DIR")
build <- normalizePath(args[[1]])
library(brenvik, lib.loc = file.path(build, "rlib"))
invisible(brenvik_demo(outdir = file.path(build, "demo")))
