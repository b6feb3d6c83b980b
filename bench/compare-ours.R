# Our whole job as an R user runs it: preparation and engine on a ChIP and a
# control BED file with the default settings, then the reported regions
# written for the comparison as chr, start, end, q-value (0-based half-open,
# in the report's order, most significant first).
# Usage: Rscript compare-ours.R BUILD_DIR CHIP CONTROL OUTDIR
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 4L) stop("usage: compare-ours.R BUILD_DIR CHIP CONTROL OUTDIR")
build <- args[[1]]
chip <- args[[2]]
control <- args[[3]]
outdir <- args[[4]]
seed <- 1L

write_peaks <- function(peaks, path) {
  write.table(peaks, path, sep = "\t", quote = FALSE, row.names = FALSE, col.names = FALSE)
}

# Without the R package: the preparation tool, then the engine loaded and
# called with the package's default settings.
call_direct <- function(build, chip, control, rundir) {
  status <- system2(file.path(build, "brenvik-prep"),
                    c("--chip", chip, "--control", control, "--outdir", rundir, "--genome", "hg19"))
  if (status != 0L) stop("preparation failed with status ", status)
  manifest <- read.delim(file.path(rundir, "manifest.tsv"), header = FALSE, col.names = c("key", "value"),
                         colClasses = "character")
  setting <- function(key) as.integer(manifest$value[match(key, manifest$key)])
  dyn.load(file.path(build, "brenvik_core.so"), local = FALSE)
  dyn.load(file.path(build, "brenvik_main.so"))
  final <- file.path(rundir, "final.txt")
  .C("BrenvikMainSeeded",
     MIN_CNUM = setting("min_cnum"), MAX_CNUM = setting("max_cnum"), N_SIMS = 100L,
     READ_LENGTH = setting("fragment_length"), MAX_GAP = 200L, MIN_FDR = 0.05, MAX_COUNT = 3L,
     W_SIZE = setting("window_size"), W_PER_C = setting("windows_per_chromosome"), BIN_SIZE = 10000L,
     BIN_SIZE_M = 1000L, EXTENDED_REGION_SIZE = 1000L, PVAL_THRESH = 1, MAX_REG_EXT = 1000L,
     ELAND_PREFIX = file.path(rundir, "chip/"), ELAND_SUFFIX = ".txt",
     SGR_PREFIX = file.path(rundir, "signal/"), SGR_SUFFIX = ".sgr",
     MAP_FILENAME = file.path(rundir, "mappability.txt"),
     INPUT_PREFIX = file.path(rundir, "control/"), INPUT_SUFFIX = ".txt",
     OUTPUT = file.path(rundir, "regions.txt"), FINAL = final,
     MIN_THRESH = 2L, MAX_THRESH = 20L, FILENAME_LENGTH = 4096L, START = 1L, STOP = -1L,
     LOGFILE = file.path(rundir, "windows.log"), seed = seed, PACKAGE = "brenvik_main")
  if (file.size(final) == 0) return(data.frame(chr = character(), start = integer(), end = integer(),
                                               qvalue = numeric()))
  report <- read.delim(final, colClasses = c(Chr = "character"))
  data.frame(chr = report$Chr, start = report$Start, end = report$Stop + 1L, qvalue = report$q_value)
}

dir.create(outdir, showWarnings = FALSE, recursive = TRUE)
peaks <- if (requireNamespace("brenvik", quietly = TRUE)) {
  res <- brenvik::brenvik_call(chip, control, genome = "hg19", outdir = outdir, seed = seed)
  data.frame(chr = res$chr, start = res$start, end = res$end, qvalue = res$qvalue)
} else {
  call_direct(build, chip, control, file.path(outdir, "run"))
}
write_peaks(peaks, file.path(outdir, "peaks.tsv"))
