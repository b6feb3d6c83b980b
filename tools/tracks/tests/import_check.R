# The written tracks as users open them: rtracklayer imports each, and its
# coverage equals the fixture's reads piled up by GenomicRanges, base by base,
# on every contig including the one without reads.
# Usage: Rscript import_check.R TRACKS_WRITE_FIXTURE
suppressPackageStartupMessages({
  library(rtracklayer)
  library(GenomicRanges)
})
writer <- commandArgs(trailingOnly = TRUE)[1]
dir <- tempfile("tracks-import-")
dir.create(dir)
on.exit(unlink(dir, recursive = TRUE))
status <- system2(writer, dir)
if (status != 0) stop("the fixture writer failed with status ", status)

sizes <- read.table(file.path(dir, "sizes.tsv"), col.names = c("name", "length"))
lengths <- setNames(sizes$length, sizes$name)
reads <- read.table(file.path(dir, "reads.bed"), col.names = c("chrom", "start", "end"))
reads <- GRanges(reads$chrom, IRanges(reads$start + 1, reads$end),
                 seqinfo = Seqinfo(names(lengths), lengths))
expected <- coverage(reads)

failures <- 0
check <- function(ok, what) {
  if (!isTRUE(ok)) {
    message("FAIL: ", what)
    failures <<- failures + 1
  }
}
for (track in c("counts", "scaled")) {
  scale <- if (track == "counts") 1 else 0.37
  for (file in paste0(track, c(".bw", ".bedGraph.gz"))) {
    got <- import(file.path(dir, file))
    if (grepl("bw$", file))
      check(identical(seqlengths(got), lengths), paste(file, "carries every contig's length"))
    seqlevels(got) <- names(lengths)
    seqlengths(got) <- lengths
    depth <- coverage(got, weight = "score")
    for (contig in names(lengths)) {
      diff <- max(abs(as.numeric(depth[[contig]]) - scale * as.numeric(expected[[contig]])))
      check(diff < 1e-6, sprintf("%s: %s differs from the reads' coverage by %g", file, contig, diff))
    }
    check(all(score(got) != 0), paste(file, "holds no runs of zero"))
  }
}
if (failures > 0) quit(status = 1)
cat("tracks import: every base of every contig as counted\n")
