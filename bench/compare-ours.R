# Our whole job as an R user runs it: preparation and engine on a ChIP and a
# control file with the package's default settings.  The reported regions
# land in OUTDIR/peaks.narrowPeak, most significant first.
# Usage: Rscript compare-ours.R CHIP CONTROL OUTDIR
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 3L) stop("usage: compare-ours.R CHIP CONTROL OUTDIR")
dir.create(args[[3]], showWarnings = FALSE, recursive = TRUE)
invisible(brenvik::brenvik_call(args[[1]], args[[2]], genome = "hg19", outdir = args[[3]], seed = 1L))
