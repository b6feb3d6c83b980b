# A region of a histone scenario of bench/accuracy --histone as a user sees it:
# the ChIP and control fragments per 500 bp, the planted domains, and the
# gappedPeak domains (blocks as boxes) of ours and of the reference caller.
#   Rscript bench/broad_region.R build/accuracy/histone-10M-s1 chr6 9060000 9215000 region.png
a <- commandArgs(TRUE)
dir <- a[1]; chr <- a[2]; from <- as.numeric(a[3]); to <- as.numeric(a[4]); out <- a[5]
bin <- 500
read_reads <- function(path) {
  x <- system(sprintf("awk -v c=%s -v s=%d -v e=%d '$1==c && $2>=s-400 && $2<e' %s", chr, from, to, path), intern = TRUE)
  f <- read.table(text = x, colClasses = c("character", "numeric", "numeric", "NULL", "NULL", "character"))
  centre <- ifelse(f$V6 == "+", f$V2 + 125, f$V3 - 125)
  tabulate(pmax(1, floor((centre - from) / bin) + 1), nbins = ceiling((to - from) / bin))
}
chip <- read_reads(file.path(dir, "chip.bed")); control <- read_reads(file.path(dir, "control.bed"))

bed <- function(path) {
  x <- system(sprintf("awk -v c=%s -v s=%d -v e=%d '$1==c && $3>s && $2<e' %s", chr, from, to, path), intern = TRUE)
  if (!length(x)) return(NULL)
  read.table(text = x, sep = "\t")
}
truth <- bed(file.path(dir, "truth.tsv")); ours <- bed(file.path(dir, "ours", paste0(basename(dir), "_peaks.gappedPeak")))
ref <- bed(file.path(dir, "ref", paste0(basename(dir), "_peaks.gappedPeak")))
png(out, width = 1400, height = 700, res = 130)
x <- from + (seq_along(chip) - 0.5) * bin
top <- max(chip) * 1.05
plot(x / 1e3, chip, type = "s", col = "black", ylim = c(-0.45 * top, top), xlab = sprintf("%s (kb)", chr),
     ylab = sprintf("fragments per %d bp", bin), main = "A planted patchy domain at 10 M reads: truth, ours (--broad), the reference (--broad)")
lines(x / 1e3, control, type = "s", col = "grey60")
legend("topright", c("ChIP", "control"), col = c("black", "grey60"), lty = 1, bty = "n")
lane <- function(rows, y, col, blocks = TRUE) {
  if (is.null(rows)) return()
  for (i in seq_len(nrow(rows))) {
    s <- rows[i, 2]; e <- rows[i, 3]
    segments(s / 1e3, y, e / 1e3, y, col = col, lwd = 2)
    if (blocks && ncol(rows) >= 12) {
      sizes <- as.numeric(strsplit(as.character(rows[i, 11]), ",")[[1]]); starts <- as.numeric(strsplit(as.character(rows[i, 12]), ",")[[1]])
      rect((s + starts) / 1e3, y - 0.03 * top, (s + starts + sizes) / 1e3, y + 0.03 * top, col = col, border = NA)
    }
  }
}
lane(truth[truth[, 4] == "broad", ], -0.1 * top, "darkgreen", FALSE)
lane(ours, -0.22 * top, "firebrick")
lane(ref, -0.34 * top, "steelblue")
text(from / 1e3, c(-0.1, -0.22, -0.34) * top, c("planted", "ours", "reference"), pos = 4, cex = 0.8, offset = 0)
dev.off()
