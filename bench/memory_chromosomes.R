# Peak memory of a run against the number of chromosomes it processes: the
# engine holds one chromosome's reads at a time, so the peak resident size of
# an 8-chromosome run should stay at that of the 1-chromosome run (the
# reference column) instead of growing with the genome.
#   Rscript bench/memory_chromosomes.R [build dir] [reads per chromosome]
args <- commandArgs(trailingOnly = TRUE)
build_dir <- normalizePath(if (length(args) >= 1) args[1] else "build")
reads <- if (length(args) >= 2) as.integer(args[2]) else 400000L
w_size <- 100000L
w_per_c <- 20L
dir <- tempfile("brenvik-mem-")
dir.create(dir)
set.seed(1)

eland <- function(positions) sprintf("r ACGTACGTAC U0 1 0 0 g.fa %d %s", positions,
                                      sample(c("F", "R"), length(positions), replace = TRUE))
span <- w_size * w_per_c - 1000L
for (c in 1:8) {
  name <- paste0("chr", c)
  chip <- sort(c(sample.int(span, reads * 0.9, replace = TRUE),
                 rep(seq(50000L, span, 200000L), each = reads * 0.1 / 10)))
  writeLines(eland(chip), file.path(dir, paste0("s_", name, ".txt")))
  writeLines(eland(sort(sample.int(span, reads, replace = TRUE))), file.path(dir, paste0("c_", name, ".txt")))
  cover <- tabulate(chip %/% 100L + 1L, nbins = span %/% 100L + 1L)
  writeLines(sprintf("%s %d %d", name, (seq_along(cover) - 1L) * 100L, cover), file.path(dir, paste0("g_", name, ".sgr")))
  writeLines(sprintf("%s %d %d", name, 0:(w_per_c - 1L), w_size), file.path(dir, sprintf("map_%d.txt", c)))
}
map <- file.path(dir, "map.txt")
invisible(file.create(map))
for (c in 1:8) invisible(file.append(map, file.path(dir, sprintf("map_%d.txt", c))))

child <- function(n_chr) {
  script <- file.path(dir, "run.R")
  writeLines(c(
    sprintf('dyn.load("%s", local = FALSE)', file.path(build_dir, "brenvik_core.so")),
    sprintf('d <- "%s"', dir),
    'kb <- function(field) as.numeric(gsub("[^0-9]", "", grep(field, readLines("/proc/self/status"), value = TRUE)))',
    'before <- kb("^VmRSS")',
    sprintf('t <- system.time(invisible(.C("BrenvikMainSeeded", 1L, %dL, 20L, 200L, 100L, 0.05, 3L, %dL, %dL, 10000L,', n_chr,
            w_size, w_per_c),
    '  1000L, 200L, 0.05, 1000L, paste0(d, "/s_"), ".txt", paste0(d, "/g_"), ".sgr", paste0(d, "/map.txt"),',
    '  paste0(d, "/c_"), ".txt", paste0(d, "/out.txt"), paste0(d, "/final.txt"), 2L, 20L, 256L, 1L, -1L,',
    '  paste0(d, "/run.log"), 1L, PACKAGE = "brenvik_core")))[["elapsed"]]',
    'cat(t, kb("^VmHWM") / 1024, (kb("^VmHWM") - before) / 1024, "\\n")'), script)
  out <- system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", script), stdout = TRUE)
  as.numeric(strsplit(trimws(out[length(out)]), " +")[[1]])
}

cat(sprintf("%d sample and %d control reads per chromosome, %d windows of %d\n", reads, reads, w_per_c, w_size))
cat(sprintf("%-12s %10s %14s %18s %22s\n", "chromosomes", "time (s)", "peak RSS (MB)", "of it the run (MB)",
            "run / 1-chromosome run"))
reference <- NULL
for (n_chr in c(1L, 2L, 4L, 8L)) {
  r <- child(n_chr)
  if (is.null(reference)) reference <- r[3]
  cat(sprintf("%-12d %10.2f %14.1f %18.1f %22.2f\n", n_chr, r[1], r[2], r[3], r[3] / reference))
}
unlink(dir, recursive = TRUE)
