# The files of a call as rtracklayer opens them, and the coverage tracks
# against the reads of a small fixture counted base by base here: the ChIP
# fragments over each base, the ChIP the control leads the scoring to expect
# there, and from these the fold enrichment, R's own Poisson -log10 p and
# both per million counted fragments.

fragment <- 50L
sizes <- c(chrA = 30000L, chrB = 8000L)
widenings <- c(0L, 500L, 5000L, 25000L) # the half-widths of the control windows

# Reads of 20 bases spread by arithmetic (no random stream), with a site of
# both strands at chrA:12000 whose reads come in copies, a reverse read whose
# fragment starts before chrA's first base, and a read at chrB's last bases.
spread_reads <- function(n, step, offset) {
  i <- seq_len(n)
  chr <- ifelse(i %% 4L == 0L, "chrB", "chrA")
  start <- (i * step + offset) %% (sizes[chr] - 20L)
  data.frame(chr = chr, start = start, strand = ifelse(i %% 3L == 0L, "-", "+"))
}
chip_reads <- rbind(spread_reads(400L, 7919L, 0L),
                    data.frame(chr = "chrA", start = c(11960L + 0:29 %% 7L, 12000L - 0:29 %% 7L),
                               strand = rep(c("+", "-"), each = 30L)),
                    data.frame(chr = c("chrA", "chrB"), start = c(5L, sizes[["chrB"]] - 20L), strand = c("-", "+")))
control_reads <- spread_reads(300L, 6007L, 13L)

write_bed <- function(reads, path) {
  utils::write.table(data.frame(reads$chr, reads$start, reads$start + 20L, "r", 0L, reads$strand), path,
                     sep = "\t", quote = FALSE, row.names = FALSE, col.names = FALSE)
  path
}

# The fragments the pipeline counts: a reverse read's ends at the read's last
# base; one per position and strand.
fragment_starts <- function(reads) {
  start <- ifelse(reads$strand == "+", reads$start, reads$start + 20L - fragment)
  reads <- data.frame(chr = reads$chr, start = start, strand = reads$strand)
  reads[!duplicated(reads), ]
}

# Starts in [a, z] for vectors of bounds, from counts per position.
window_counts <- function(starts, length) {
  before <- c(0L, cumsum(tabulate(starts + fragment, nbins = length + fragment))) # starts below p - L + 1
  function(a, z) before[z + fragment + 1L] - before[a + fragment]
}

expected_tracks <- function() {
  chip <- fragment_starts(chip_reads)
  control <- fragment_starts(control_reads)
  ratio <- nrow(chip) / nrow(control)
  density <- nrow(control) / sum(sizes)
  lapply(stats::setNames(names(sizes), names(sizes)), function(chr) {
    x <- seq_len(sizes[[chr]]) - 1L
    over_chip <- window_counts(chip$start[chip$chr == chr], sizes[[chr]])
    over_control <- window_counts(control$start[control$chr == chr], sizes[[chr]])
    densest <- Reduce(pmax, lapply(widenings, function(w) {
      a <- pmax(x - fragment + 1L - w, 1L - fragment)
      z <- pmin(x + w, sizes[[chr]] - 1L)
      over_control(a, z) * fragment / (z - a + 1)
    }))
    k <- over_chip(x - fragment + 1L, x)
    lambda <- ratio * pmax(densest, density * fragment)
    depth <- min(1, 1 / ratio) # fold enrichment on the smaller library's depth, a pseudocount of 1 on each side
    list(chip = k, control = lambda, fold_enrichment = (k * depth + 1) / (lambda * depth + 1),
         minus_log10_p = -stats::ppois(k - 1, lambda, lower.tail = FALSE, log.p = TRUE) / log(10),
         chip_cpm = k * 1e6 / nrow(chip), control_cpm = lambda * 1e6 / nrow(chip))
  })
}

per_base <- function(path) {
  track <- rtracklayer::import(path)
  GenomeInfoDb::seqlevels(track) <- names(sizes)
  GenomeInfoDb::seqlengths(track) <- sizes
  lapply(GenomicRanges::coverage(track, weight = "score"), as.numeric)
}

test_that("both track formats hold the counted coverage of every base, and rtracklayer reads every file", {
  skip_if_not_installed("rtracklayer")
  dir <- tempfile("tracks-fixture-")
  dir.create(dir)
  chip <- write_bed(chip_reads, file.path(dir, "chip.bed"))
  control <- write_bed(control_reads, file.path(dir, "control.bed"))
  chrom_sizes <- file.path(dir, "sizes")
  utils::write.table(data.frame(names(sizes), sizes), chrom_sizes, sep = "\t", quote = FALSE, row.names = FALSE,
                     col.names = FALSE)
  expected <- expected_tracks()
  for (format in c("bigwig", "bedgraph")) {
    result <- suppressWarnings(brenvik_call(chip, control, chrom_sizes = chrom_sizes, fragment_length = fragment,
                                            window_size = 1000, tracks = if (format == "bigwig") TRUE else format,
                                            track_kinds = c("pileup", "fe", "logp", "cpm"),
                                            outdir = file.path(dir, format), verbose = FALSE))
    files <- attr(result, "run")$files
    kinds <- names(expected[[1]])
    tracks <- files[paste0(kinds, if (format == "bigwig") "_track" else "_bedgraph")]
    expect_length(unlist(tracks), length(kinds))
    got <- lapply(tracks, per_base)
    for (chr in names(sizes)) {
      expect_identical(got[[1]][[chr]], as.numeric(expected[[chr]]$chip), label = paste(format, chr, "ChIP"))
      for (i in seq_along(kinds)[-1])
        expect_equal(got[[i]][[chr]], expected[[chr]][[i]], tolerance = 1e-6,
                     label = paste(format, chr, kinds[[i]]))
    }
    # The region plot draws these same tracks, base by base.
    grDevices::pdf(NULL)
    drawn <- attr(brenvik_plot_region(result, chr = "chrA", start = 11000, end = 13000), "drawn")
    grDevices::dev.off()
    x <- 11000:12999
    height <- function(steps) steps$y[findInterval(x, steps$x)]
    expect_identical(height(drawn$chip), as.numeric(expected$chrA$chip[x + 1L]), label = paste(format, "plotted ChIP"))
    expect_equal(height(drawn$control), expected$chrA$control[x + 1L], tolerance = 1e-6,
                 label = paste(format, "plotted control"))
    # The site is called, its summit inside it, as the files say once imported.
    peaks <- rtracklayer::import(files$narrowpeak, format = "narrowPeak")
    summits <- rtracklayer::import(files$summits, format = "BED")
    expect_identical(length(peaks), nrow(result))
    expect_gte(length(peaks), 1L)
    expect_true(all(IRanges::overlapsAny(summits, peaks)), label = "every summit in a peak")
    expect_identical(BiocGenerics::start(peaks), as.integer(result$start + 1L))
  }
})
