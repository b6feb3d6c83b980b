# The built-in demo end to end through the installed package: simulated reads,
# the call, recall and precision against
# the planted regions, the plots; and the seed makes a run reproducible.
source(file.path(Sys.getenv("BRENVIK_SOURCE", "."), "tests/r/rpkg_helpers.R"))
load_rpkg()

outdir <- tempfile("rpkg-demo-")
demo <- brenvik_demo(outdir, seed = 1, verbose = FALSE)
check(demo$recall >= 0.9, sprintf("recall %.3f of planted regions", demo$recall))
check(demo$precision >= 0.9, sprintf("precision %.3f against planted regions", demo$precision))
truth <- read.delim(file.path(outdir, "data", "truth.bed"), header = FALSE)
check_equal(demo$truth, nrow(truth), "every planted region is measured")
for (png_file in c("summary.png", "top_region.png"))
  check(file.size(file.path(outdir, png_file)) > 1000, paste(png_file, "written"))

result <- demo$result
run <- attr(result, "run")
check(nrow(result) > 0, "the demo calls peaks")
contig_rank <- match(result$chr, run$contigs$name)
check(!is.unsorted(contig_rank * 1e10 + result$start), "regions come in genome order")
check(all(result$end > result$start), "every region is at least one base long")
narrowpeak <- read.delim(run$files$narrowpeak, header = FALSE)
check_equal(nrow(narrowpeak), nrow(result), "narrowPeak has a line per region")
check_equal(narrowpeak$V2, result$start, "narrowPeak starts as in the result")
check(all(result$summit >= result$start & result$summit < result$end), "every summit lies in its region")
check_equal(narrowpeak$V10, result$summit - result$start, "narrowPeak summit offsets")
check_equal(brenvik_read_results(run$outdir)$name, result$name, "the result reads back from its directory")

# The same seed on the prepared reads gives the engine's same regions; its
# q-value cut-off keeps exactly the regions at or below it.
regions_of <- function(x) {
  attr(x, "run") <- NULL
  as.data.frame(x)
}
# The engine's own entry on the run directory the demo kept.
engine <- brenvik_run(run$files$run, outdir = tempfile("rpkg-engine-"), seed = 1, verbose = FALSE)
again <- brenvik_run(run$files$run, outdir = tempfile("rpkg-again-"), seed = 1, verbose = FALSE)
check(nrow(engine) > 0L, "the engine scores regions")
check_equal(regions_of(again), regions_of(engine), "same seed, same regions")
# The cut lies halfway between two printed q-values, clear of their rounding.
qs <- sort(unique(engine$qvalue))
cut <- mean(qs[length(qs) %/% 2 + 0:1])
strict <- brenvik_run(run$files$run, outdir = tempfile("rpkg-strict-"), seed = 1, qvalue = cut, verbose = FALSE)
located <- function(x) paste(x$chr, x$start, x$end)
check_equal(located(strict), located(engine[engine$qvalue <= cut, ]), "q-value cut-off")

finish()
