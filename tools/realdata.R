# Peak calling on real reads: CTCF ChIP against its control, 200,000 reads
# each, hg19.  Usage:
#   Rscript tools/realdata.R call BUILD_DIR DATA_DIR     our run, with its numbers
#   Rscript tools/realdata.R compare BUILD_DIR DATA_DIR  the reference caller (macs2 of the Debian package
#                                                        `macs`) on the same reads, and the overlap of the top peaks
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 3L || !(args[[1]] %in% c("call", "compare")))
  stop("usage: Rscript tools/realdata.R call|compare BUILD_DIR DATA_DIR")
build <- normalizePath(args[[2]])
chip <- file.path(args[[3]], "CTCF_ChIP_200K.bed.gz")
control <- file.path(args[[3]], "CTCF_Control_200K.bed.gz")
work <- file.path(build, "realdata")
ours_dir <- file.path(work, "brenvik")
reference_dir <- file.path(work, "reference")
top_n <- 1000L
library(brenvik, lib.loc = file.path(build, "rlib"))

if (args[[1]] == "call") {
  result <- brenvik_call(chip, control, genome = "hg19", outdir = ours_dir, name = "ctcf")
  run <- attr(result, "run")
  cat(sprintf("calls at FDR %s: %d (candidates %s; swapped pair: %s calls)\n", run$fdr, nrow(result),
              run$candidates, run$swapped_calls))
  cat(sprintf("fragment length %s (%s); FRiP %s\n", run$fragment_length, run$fragment_length_source, run$frip))
  cat(sprintf("time: %.1f s in all\n", run$total_seconds))
  cat(sprintf("results in %s\n", run$outdir))
  quit(save = "no")
}

macs2 <- Sys.which("macs2")
if (!nzchar(macs2)) {
  cat("the reference caller is not installed (apt-get install macs): no comparison\n")
  quit(save = "no")
}
ours <- brenvik_read_results(ours_dir, "ctcf")
ours <- ours[order(-ours$neg_log10_p, -ours$neg_log10_q), ] # most significant first
dir.create(reference_dir, recursive = TRUE, showWarnings = FALSE)
started <- proc.time()[["elapsed"]]
status <- system2(macs2, c("callpeak", "-t", chip, "-c", control, "-f", "BED", "-g", "hs", "-n", "reference",
                           "--outdir", reference_dir), stdout = file.path(reference_dir, "log.txt"),
                  stderr = file.path(reference_dir, "log.txt"))
if (status != 0L) stop("the reference caller failed: see ", file.path(reference_dir, "log.txt"))
elapsed <- proc.time()[["elapsed"]] - started
np <- read.delim(file.path(reference_dir, "reference_peaks.narrowPeak"), header = FALSE)
reference <- data.frame(chr = np$V1, start = np$V2, end = np$V3, neg_log10_p = np$V8)
reference <- reference[order(-reference$neg_log10_p), ] # most significant first, as ours

overlap <- function(a, b) mean(brenvik:::overlaps_any(a, b))
top <- function(x) x[seq_len(min(top_n, nrow(x))), , drop = FALSE]
cat(sprintf("reference caller: %d peaks in %.1f s\n", nrow(reference), elapsed))
cat(sprintf("our top %d overlapping any reference peak:      %.3f\n", top_n, overlap(top(ours), reference)))
cat(sprintf("reference top %d overlapping any of our regions: %.3f\n", top_n, overlap(top(reference), ours)))
cat(sprintf("our top %d overlapping the reference top %d:    %.3f\n", top_n, top_n, overlap(top(ours), top(reference))))
cat(sprintf("all %d of our regions overlapping a reference peak: %.3f\n", nrow(ours), overlap(ours, reference)))
cat(sprintf("all %d reference peaks overlapping one of ours:    %.3f\n", nrow(reference), overlap(reference, ours)))
