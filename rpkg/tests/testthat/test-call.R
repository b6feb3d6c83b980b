# brenvik_call as an R user runs it: the command's errors and warnings as R
# conditions, its files read back, the same narrowPeak as the shell's, and
# results as Bioconductor ranges.

sim <- brenvik_simulate(tempfile("call-sim-"), seed = 2)
call_quietly <- function(...) brenvik_call(sim$chip, sim$control, chrom_sizes = sim$chrom_sizes, verbose = FALSE, ...)
same_bytes <- function(a, b) identical(readBin(a, "raw", file.size(a)), readBin(b, "raw", file.size(b)))

test_that("the command judges every value, and its message naming the value is the R error", {
  error_cases <- list(
    list(list(fdr = 0), "'fdr' must be"),
    list(list(format = "vcf"), "'format' must be one of 'auto', 'bam', 'bampe'"),
    list(list(chrom_sizes = NULL), "give 'genome' or 'chrom_sizes'"),
    list(list(genome = "hg19"), "give 'genome' or 'chrom_sizes', not both"),
    list(list(chip = file.path(tempdir(), "absent.bed")), "absent.bed"),
    list(list(chip = character(0)), "'chip' must name one or more files"),
    list(list(fragment_length = c(100, 200)), "'fragment_length' must be a single value"))
  for (case in error_cases) {
    outdir <- tempfile("call-error-")
    args <- utils::modifyList(list(chip = sim$chip, control = sim$control, chrom_sizes = sim$chrom_sizes,
                                   outdir = outdir, verbose = FALSE), case[[1]])
    expect_error(do.call(brenvik_call, args), case[[2]], fixed = TRUE)
    expect_false(file.exists(file.path(outdir, "brenvik_peaks.narrowPeak")), label = deparse1(case[[1]]))
  }
})

outdir <- tempfile("call-r-")
result <- call_quietly(outdir = outdir, name = "demo")
run <- attr(result, "run")

test_that("a call returns its regions with the record of its run and leaves its files", {
  expect_gt(nrow(result), 0)
  expect_true(all(c("chr", "start", "end", "name", "score", "enrichment", "neg_log10_p", "neg_log10_q", "summit") %in%
                    names(result)))
  expect_true(all(result$summit >= result$start & result$summit < result$end), label = "summits inside regions")
  expect_true(all(result$neg_log10_q >= -log10(0.05) - 1e-9), label = "the default set holds q <= 0.05 only")
  expect_false(is.null(run$seed), label = "a recorded seed")
  expect_true(all(file.exists(unlist(run$files[c("narrowpeak", "summits", "table", "log")]))))
  expect_identical(nrow(utils::read.delim(run$files$narrowpeak, header = FALSE)), nrow(result))
  expect_identical(brenvik_read_results(outdir)$name, result$name)
})

test_that("the shell gives the same narrowPeak, and an unseeded rerun the same files", {
  shell_dir <- tempfile("call-shell-")
  status <- system2(brenvik:::engine_path("call"), shQuote(c("call", "-t", sim$chip, "-c", sim$control,
                                                               "--chrom-sizes", sim$chrom_sizes, "-n", "demo",
                                                               "--outdir", shell_dir)),
                    stdout = FALSE, stderr = FALSE)
  expect_identical(status, 0L)
  expect_true(same_bytes(run$files$narrowpeak, file.path(shell_dir, "demo_peaks.narrowPeak")), label = "R and shell")
  again <- call_quietly(outdir = tempfile("call-again-"), name = "demo")
  expect_true(same_bytes(run$files$narrowpeak, attr(again, "run")$files$narrowpeak), label = "two unseeded runs")
})

test_that("ChIP against itself calls nothing and warns that the two look alike", {
  expect_warning(alike <- brenvik_call(sim$chip, sim$chip, chrom_sizes = sim$chrom_sizes, verbose = FALSE,
                                       outdir = tempfile("call-alike-")), "alike")
  expect_identical(nrow(alike), 0L)
})

test_that("results become 1-based closed ranges with the genome's lengths", {
  skip_if_not_installed("GenomicRanges")
  gr <- as(result, "GRanges")
  expect_identical(length(gr), nrow(result))
  expect_identical(BiocGenerics::start(gr), as.integer(result$start + 1L))
  expect_identical(BiocGenerics::width(gr), as.integer(result$end - result$start))
  sizes <- utils::read.delim(sim$chrom_sizes, header = FALSE, colClasses = c("character", "numeric"))
  expect_identical(unname(GenomeInfoDb::seqlengths(gr)[sizes$V1]), as.integer(sizes$V2))
  last <- as.integer(sizes$V2[1])
  edge <- brenvik:::new_result(data.frame(chr = sizes$V1[1], start = c(0L, last - 1L, 10L), end = c(5L, last, 11L),
                                          neg_log10_p = 1, summit = c(2L, last - 1L, 10L)),
                               list(contigs = data.frame(name = sizes$V1, length = sizes$V2)))
  edge_gr <- brenvik_granges(edge)
  expect_identical(BiocGenerics::start(edge_gr), c(1L, last, 11L), label = "first base, last base, 1 bp")
  expect_identical(BiocGenerics::end(edge_gr), c(5L, last, 11L))
  expect_identical(as.integer(edge_gr$summit), c(3L, last, 11L), label = "1-based summits")
})

test_that("reads dropped are counted by reason, as an R warning and in the run's record", {
  chip <- tempfile(fileext = ".bed")
  reads <- gzfile(sim$chip)
  writeLines(c(readLines(reads), "chrUn_x\t5\t55\tr\t0\t+"), chip)
  close(reads)
  expect_warning(dropped <- brenvik_call(chip, sim$control, chrom_sizes = sim$chrom_sizes, verbose = FALSE,
                                         outdir = tempfile("call-dropped-")), "1 reads dropped")
  run <- attr(dropped, "run")
  expect_identical(unname(run$dropped["chip_not_in_genome"]), 1)
  expect_identical(run$fragments, attr(result, "run")$fragments + 0, label = "fragments counted")
  expect_true(is.numeric(run$fragment_length) && run$fragment_length > 0, label = "the fragment length used")
  expect_identical(run$fragment_length_setting, "estimate")
})

test_that("the swapped pair's check runs on request and estimates the false calls", {
  expect_identical(run$swapped_calls, "-", label = "swapped_calls of a call without the check")
  checked <- call_quietly(outdir = tempfile("call-checked-"), name = "demo", swap_check = TRUE)
  expect_true(is.numeric(attr(checked, "run")$swapped_calls))
  expect_lte(attr(checked, "run")$swapped_calls, nrow(checked) / 100)
  expect_true(same_bytes(run$files$narrowpeak, attr(checked, "run")$files$narrowpeak),
              label = "the check leaves the calls as they are")
})

test_that("without a control the ChIP alone is called, and the record says so", {
  alone <- brenvik_call(sim$chip, chrom_sizes = sim$chrom_sizes, verbose = FALSE, outdir = tempfile("call-alone-"))
  expect_gt(nrow(alone), nrow(result) / 2)
  run <- attr(alone, "run")
  expect_match(run$background, "no control", fixed = TRUE)
  expect_match(run$swapped_calls, "not applicable", fixed = TRUE)
})

test_that("a broad call returns its domains, as ranges too, and leaves the sharp calls as they are", {
  domains <- call_quietly(outdir = tempfile("call-broad-"), name = "demo", broad = TRUE)
  files <- attr(domains, "run")$files
  expect_gt(nrow(domains), 0)
  expect_false("summit" %in% names(domains))
  expect_true(all(c("enrichment", "neg_log10_q", "strong_parts") %in% names(domains)))
  expect_identical(attr(domains, "run")$mode, "broad")
  expect_identical(utils::read.delim(files$broadpeak, header = FALSE)$V4, domains$name)
  expect_identical(nrow(utils::read.delim(files$gappedpeak, header = FALSE)), nrow(domains))
  expect_true(same_bytes(run$files$narrowpeak, files$narrowpeak), label = "the sharp calls beside the domains")
  skip_if_not_installed("GenomicRanges")
  gr <- as(domains, "GRanges")
  expect_identical(length(gr), nrow(domains))
  expect_identical(BiocGenerics::start(gr), as.integer(domains$start + 1L))
})
