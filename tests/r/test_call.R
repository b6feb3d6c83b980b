# brenvik_call as an R user runs it: the command's errors and warnings as R
# conditions, its files read back, the same narrowPeak as the shell's, and
# results as Bioconductor ranges.
source(file.path(Sys.getenv("BRENVIK_SOURCE", "."), "tests/r/rpkg_helpers.R"))
load_rpkg()

sim <- brenvik_simulate(tempfile("call-sim-"), seed = 2)
call_quietly <- function(...) brenvik_call(sim$chip, sim$control, chrom_sizes = sim$chrom_sizes, verbose = FALSE, ...)

# --- The command judges every value; its message, naming the value, is the R error.
error_cases <- list(
  list(list(fdr = 0), "--fdr must be"),
  list(list(format = "vcf"), "vcf"),
  list(list(chip = file.path(tempdir(), "absent.bed")), "absent.bed"),
  list(list(chip = character(0)), "'chip' must name one or more files"),
  list(list(fragment_length = c(100, 200)), "'fragment_length' must be a single value"))
for (case in error_cases) {
  outdir <- tempfile("call-error-")
  args <- utils::modifyList(list(chip = sim$chip, control = sim$control, chrom_sizes = sim$chrom_sizes,
                                 outdir = outdir, verbose = FALSE), case[[1]])
  message <- error_of(do.call(brenvik_call, args))
  check(grepl(case[[2]], message, fixed = TRUE), sprintf("error for %s: %s", deparse1(case[[1]]), message))
  check(!file.exists(file.path(outdir, "brenvik_peaks.narrowPeak")), paste("no result for", deparse1(case[[1]])))
}

# --- A call: its files, its table, its record of the run.
outdir <- tempfile("call-r-")
result <- call_quietly(outdir = outdir, name = "demo")
run <- attr(result, "run")
check(nrow(result) > 0L, "the simulated genome has peaks")
check(all(c("chr", "start", "end", "name", "score", "enrichment", "neg_log10_p", "neg_log10_q", "summit") %in%
            names(result)), paste("result columns:", paste(names(result), collapse = ", ")))
check(all(result$summit >= result$start & result$summit < result$end), "summits lie inside their regions")
check(all(result$neg_log10_q >= -log10(0.05) - 1e-9), "the default set holds q <= 0.05 only")
check(!is.null(run$seed), "the seed is recorded")
check(all(file.exists(unlist(run$files[c("narrowpeak", "summits", "table", "log")]))), "the call's files")
check_equal(nrow(utils::read.delim(run$files$narrowpeak, header = FALSE)), nrow(result), "narrowPeak rows")
check_equal(brenvik_read_results(outdir)$name, result$name, "read back from the directory")

# The same inputs through the shell give the same narrowPeak, byte for byte,
# and a second run without a seed gives the same files as the first.
shell_dir <- tempfile("call-shell-")
status <- system2(brenvik:::engine_path("call"), shQuote(c("call", "-t", sim$chip, "-c", sim$control, "--chrom-sizes",
                                                             sim$chrom_sizes, "-n", "demo", "--outdir", shell_dir)),
                  stdout = FALSE, stderr = FALSE)
check_equal(status, 0L, "the command from the shell")
same_bytes <- function(a, b) identical(readBin(a, "raw", file.size(a)), readBin(b, "raw", file.size(b)))
check(same_bytes(run$files$narrowpeak, file.path(shell_dir, "demo_peaks.narrowPeak")), "R and shell narrowPeak")
again <- call_quietly(outdir = tempfile("call-again-"), name = "demo")
check(same_bytes(run$files$narrowpeak, attr(again, "run")$files$narrowpeak), "unseeded runs are identical")

# --- ChIP against itself: no calls, and the command's warning as an R warning.
said <- character(0)
alike <- withCallingHandlers(brenvik_call(sim$chip, sim$chip, chrom_sizes = sim$chrom_sizes, verbose = FALSE,
                                          outdir = tempfile("call-alike-")),
                             warning = function(w) { said <<- c(said, conditionMessage(w)); invokeRestart("muffleWarning") })
check_equal(nrow(alike), 0L, "ChIP against itself calls nothing")
check(any(grepl("alike", said)), paste("a warning that ChIP and control look alike:", paste(said, collapse = " | ")))

# --- As Bioconductor ranges: 1-based closed, with the genome's lengths.
if (requireNamespace("GenomicRanges", quietly = TRUE)) {
  gr <- as(result, "GRanges")
  check_equal(length(gr), nrow(result), "one range per region")
  check_equal(BiocGenerics::start(gr), as.integer(result$start + 1L), "starts become 1-based")
  check_equal(BiocGenerics::width(gr), as.integer(result$end - result$start), "widths are kept")
  sizes <- utils::read.delim(sim$chrom_sizes, header = FALSE, colClasses = c("character", "numeric"))
  check_equal(unname(GenomeInfoDb::seqlengths(gr)[sizes$V1]), as.integer(sizes$V2), "seqlengths of the genome")
  edge <- brenvik:::new_result(data.frame(chr = sizes$V1[1], start = c(0L, sizes$V2[1] - 1L, 10L),
                                          end = c(5L, sizes$V2[1], 11L), neg_log10_p = 1, summit = c(2L, sizes$V2[1] - 1L, 10L)),
                               list(contigs = data.frame(name = sizes$V1, length = sizes$V2)))
  edge_gr <- brenvik_granges(edge)
  check_equal(BiocGenerics::start(edge_gr), c(1L, as.integer(sizes$V2[1]), 11L), "first base, last base, 1 bp")
  check_equal(BiocGenerics::end(edge_gr), c(5L, as.integer(sizes$V2[1]), 11L), "closed ends")
  check_equal(as.integer(edge_gr$summit), c(3L, as.integer(sizes$V2[1]), 11L), "summits 1-based too")
}

finish()
