# The R package: argument checks before any work, reading the engine's
# tables, peak files, overlap measures, plots, and an engine failure turned
# into an R error.  Fixtures are small files written here.
source(file.path(Sys.getenv("BRENVIK_SOURCE", "."), "tests/r/rpkg_helpers.R"))
load_rpkg()

fixture <- tempfile("rpkg-fixture-")
reads <- write_lines_to(file.path(fixture, "reads.bed"), "chr1\t100\t150\tr1\t0\t+")
manifest_lines <- c("brenvik_run_directory\t2", "genome\thg19", "fragment_length\t50", "window_size\t1000",
                    "windows_per_chromosome\t3", "min_cnum\t1", "max_cnum\t3", "chip_reads_kept\t4",
                    "control_reads_kept\t2")
contig_lines <- c("name\tlength\tmitochondrial\tstem\tchip_reads\tcontrol_reads\tmappable_bases",
                  "1\t3000\t0\tchr1\t4\t2\t3000", "2L\t2500\t0\tcontig2\t0\t0\t2500")
rundir <- file.path(fixture, "run")
write_lines_to(file.path(rundir, "manifest.tsv"), manifest_lines)
write_lines_to(file.path(rundir, "contigs.tsv"), contig_lines)
# Run directories this package must not read, with what it says.
refused_rundirs <- list(
  list(c("version\t1", manifest_lines[-1L]), "is a run directory of an earlier brenvik-prep"),
  list(c("brenvik_run_directory\t3", manifest_lines[-1L]), "is a run directory of version 3; this package reads version 2"),
  list(c("sample\tcondition"), "is not a prepared run directory: its manifest.tsv does not start with"),
  list(c(manifest_lines[-c(6L, 7L)], "min_cnum\t0", "max_cnum\t0"), "has no contig the engine numbers"))
for (case in refused_rundirs) {
  dir <- tempfile("rpkg-refused-")
  write_lines_to(file.path(dir, "manifest.tsv"), case[[1]])
  write_lines_to(file.path(dir, "contigs.tsv"), contig_lines)
  message <- error_of(brenvik_run(dir, verbose = FALSE))
  check(grepl(case[[2]], message, fixed = TRUE), sprintf("refused run directory\n  expected: %s\n  actual:   %s",
                                                         case[[2]], message))
}
escaped <- tempfile("rpkg-escaped-")
write_lines_to(file.path(escaped, "manifest.tsv"), c("brenvik_run_directory\t2", "chip\ta\\tb\\nc\\\\d"))
check_equal(brenvik:::read_manifest(escaped)[["chip"]], "a\tb\nc\\d", "escaped manifest values")
check_equal(brenvik:::chromosome_order(c("chrX", "2L", "chr1", "other"), brenvik:::read_contigs(rundir)),
            c("chr1", "2L", "chrX", "other"), "contigs in the table's order, by name or stem, others after")
check_equal(brenvik:::contig_stems(brenvik:::read_contigs(rundir), c("1", "chr1", "2L", "3R")),
            c("chr1", "chr1", "contig2", NA), "a contig's stem by its name or its stem")

# --- Every argument is checked before preparation or the engine starts.
call_cases <- list(
  list(list(chip = file.path(fixture, "absent.bed")), "'chip' names a file that does not exist"),
  list(list(control = 3), "'control' must be a single character string, not 3"),
  list(list(genome = "hg18"), "'genome' must be one of 'hg19', 'hg38', 'mm10', 'mm39', not \"hg18\""),
  list(list(chrom_sizes = file.path(fixture, "absent.sizes")), "'chrom_sizes' names a file that does not exist"),
  list(list(fragment_length = 0), "'fragment_length' must be at least 1, not 0"),
  list(list(window_size = 1.5), "'window_size' must be a single whole number, not 1.5"),
  list(list(min_mapq = 300), "'min_mapq' must be between 0 and 255, not 300"),
  list(list(format = "vcf"), "'format' must be one of"),
  list(list(qvalue = -0.1), "'qvalue' must be between 0 and Inf, not -0.1"),
  list(list(qvalue = NA), "'qvalue' must be a single number, not NA"),
  list(list(n_sims = 0), "'n_sims' must be at least 1, not 0"),
  list(list(min_fdr = 1.5), "'min_fdr' must be between 0 and 1, not 1.5"),
  list(list(min_thresh = 5, max_thresh = 4), "'max_thresh' must be at least 5, not 4"),
  list(list(max_count = c(1, 2)), "'max_count' must be a single whole number, not c(1, 2)"),
  list(list(stop_score = 1), "'stop_score' must be at most -1, not 1"),
  list(list(max_cnum = 26), "'max_cnum' must be between 1 and 25, not 26"),
  list(list(min_cnum = 5, max_cnum = 4), "'max_cnum' must be between 5 and 25, not 4"),
  list(list(seed = "a"), "'seed' must be a single whole number, not \"a\""),
  list(list(verbose = NA), "'verbose' must be TRUE or FALSE, not NA"),
  list(list(bogus = 1), "brenvik_call: unknown argument 'bogus'"),
  list(list(read_length = 100), "brenvik_call: unknown argument 'read_length'"),
  list(list(outdir = reads), "'outdir' names an existing file, not a directory"))
for (case in call_cases) {
  outdir <- tempfile("rpkg-call-")
  args <- utils::modifyList(list(chip = reads, control = reads, outdir = outdir, verbose = FALSE), case[[1]])
  message <- error_of(do.call(brenvik_call, args))
  check(startsWith(message, case[[2]]), sprintf("brenvik_call error\n  expected: %s...\n  actual:   %s", case[[2]],
                                                message))
  check(!dir.exists(outdir), paste("nothing written for", case[[2]]))
}

# A preparation that fails sends away the engine process started beside it
# (waiting for a job that never comes would hang here) and leaves no staging.
outdir <- tempfile("rpkg-call-")
unplaced <- write_lines_to(file.path(fixture, "unplaced.bed"), "chrUn\t100\t150\tr1\t0\t+")
message <- error_of(brenvik_call(unplaced, unplaced, outdir = outdir, verbose = FALSE))
check(startsWith(message, "read preparation failed"), paste("failed preparation:", message))
check_equal(list.files(outdir, pattern = "^[.]partial", all.files = TRUE), character(0), "no staging left")

direct <- list(read_length = 50, w_size = 1000, w_per_c = 3, min_cnum = 1, max_cnum = 1,
               eland_prefix = "s_", eland_suffix = ".txt", input_prefix = "c_", input_suffix = ".txt",
               sgr_prefix = "g_", sgr_suffix = ".sgr", map_filename = "map.txt")
run_cases <- list(
  list(list(), "'outdir' is required when no rundir is given"),
  list(list(rundir = file.path(fixture, "absent")), "'rundir' names a directory that does not exist"),
  list(list(rundir = fixture), sprintf("'%s' is not a prepared run directory", fixture)),
  list(list(outdir = "out", read_length = 50), "'w_size' is required when no rundir is given"),
  list(c(list(outdir = "out"), direct[names(direct) != "map_filename"]),
       "'map_filename' is required when no rundir is given"),
  list(c(list(outdir = "out"), utils::modifyList(direct, list(w_size = 100000, w_per_c = 30000))),
       "'w_per_c' times w_size must fit in 32-bit positions (2147483647), not 3000000000"),
  list(c(list(outdir = "out", max_gap = 100000), utils::modifyList(direct, list(w_size = 100000, w_per_c = 21474))),
       "'max_gap' makes positions reach beyond 2147483647 on chromosomes of 2147400000 bases"),
  list(c(list(outdir = "out"), utils::modifyList(direct, list(min_cnum = 5, max_cnum = 4))),
       "'max_cnum' must be between 5 and 25, not 4"),
  list(list(rundir = rundir, w_size = 500), "'w_size' is fixed by the run directory (1000)"),
  list(list(rundir = rundir, max_cnum = 7), "'max_cnum' must be between 1 and 3, not 7"),
  list(list(rundir = rundir, bin_size = 0), "'bin_size' must be at least 1, not 0"))
for (case in run_cases) {
  message <- error_of(do.call(brenvik_run, c(case[[1]], list(verbose = FALSE))))
  check(startsWith(message, case[[2]]), sprintf("brenvik_run error\n  expected: %s...\n  actual:   %s", case[[2]],
                                                message))
}
check(!dir.exists(file.path(rundir, "results")), "no result directory after refused runs")

# --- Reading the engine's report: 0-based starts, exclusive ends, numbers as
# the engine prints them, -log10 exact below the double range.
report_header <- "Chr\tStart\tStop\tSample_tags\tAdj_control_tags\tEnrichment\tExcess\tp_value\tq_value"
report_rows <- c("chr3\t100\t199\t20000\t1\t20000\t19999\t0\t0",
                 "chr1\t1000\t1099\t12\t3\t4.8\t9\t1.5e-400\t2.5e-399",
                 "chr1\t5000\t5099\t4\t1\tinf\t3\t0.1875\t1.8",
                 "chr2\t10\t20\t0\t1\t-nan\t-1\t1\tnan")
result_dir <- file.path(fixture, "result")
write_lines_to(file.path(result_dir, "report.txt"), c(report_header, report_rows))
write_lines_to(file.path(result_dir, "settings.tsv"), c(sprintf("rundir\t%s", rundir), "qvalue\t1"))
result <- brenvik_read_results(result_dir)
check_equal(names(result), c("chr", "start", "end", "tags", "control", "enrichment", "excess", "pvalue", "qvalue",
                             "neg_log10_p", "neg_log10_q", "summit"), "result columns")
check_equal(result$summit, rep(NA_integer_, 4), "no summits without a peak file")
check_equal(result$chr, c("chr3", "chr1", "chr1", "chr2"), "chromosomes in report order")
check_equal(result$start, c(100L, 1000L, 5000L, 10L), "starts stay 0-based")
check_equal(result$end, c(200L, 1100L, 5100L, 21L), "ends are one past the last base")
check_equal(result$tags, c(20000L, 12L, 4L, 0L), "sample tags")
check_equal(result$control, c(1L, 3L, 1L, 1L), "adjusted control tags")
check_equal(result$excess, c(19999L, 9L, 3L, -1L), "excess")
check_equal(result$enrichment, c(20000, 4.8, Inf, NaN), "enrichment with inf and -nan")
check_equal(result$pvalue, c(0, 0, 0.1875, 1), "p-values as doubles (1.5e-400 underflows)")
check(isTRUE(all.equal(result$neg_log10_p, c(Inf, 400 - log10(1.5), -log10(0.1875), 0))),
      "-log10 p from the printed text")
check(isTRUE(all.equal(result$neg_log10_q, c(Inf, 399 - log10(2.5), -log10(1.8), NaN))), "-log10 q")
check_equal(attr(result, "run")$rundir, rundir, "settings come back with the result")
check(inherits(result, "brenvik_result") && any(grepl("4 regions", capture.output(print(result)))),
      "printed summary")

bad_reports <- list(
  list(c("Chr\tStart\tStop", report_rows[1]), "does not start with the engine's header line"),
  list(c(report_header, report_rows[1], "chr1\t5\t9\t1\t1\t1\t0\t0.5"),
       "line 3: expected 9 tab-separated fields, found 8"),
  list(c(report_header, sub("1000", "1e3x", report_rows[2])), "start '1e3x' is not a whole number"),
  list(c(report_header, sub("0.1875", "n/a", report_rows[3])), "not a number: 'n/a'"))
for (case in bad_reports) {
  path <- write_lines_to(tempfile(fileext = ".txt"), case[[1]])
  message <- error_of(brenvik:::read_report(path))
  check(grepl(case[[2]], message, fixed = TRUE), sprintf("bad report: %s\n  got: %s", case[[2]], message))
}
empty <- brenvik:::read_report(write_lines_to(tempfile(), character(0)))
check(nrow(empty) == 0L && identical(names(empty), setdiff(names(result), "summit")),
      "an empty report is a result without rows")

# --- Peak files: positions as in the result, -log10 columns bounded and
# defined, one name per region.
np_file <- write_narrowpeak(result, tempfile(fileext = ".narrowPeak"))
np <- read.delim(np_file, header = FALSE, colClasses = c("character", rep("numeric", 2), "character",
                 "numeric", "character", rep("numeric", 4)))
check_equal(ncol(np), 10L, "narrowPeak has ten columns")
check_equal(np$V1, result$chr, "narrowPeak chromosomes")
check_equal(as.integer(np$V2), result$start, "narrowPeak starts")
check_equal(as.integer(np$V3), result$end, "narrowPeak ends")
check_equal(anyDuplicated(np$V4), 0L, "narrowPeak names are unique")
check(all(np$V5 >= 0 & np$V5 <= 1000 & np$V5 == round(np$V5)), "narrowPeak scores are whole, 0 to 1000")
check_equal(np$V5[1:2], c(1000, 1000), "scores of the most significant regions are capped")
check_equal(np$V6, rep(".", 4), "no strand")
check_equal(np$V7, c(20000, 4.8, -1, -1), "signal value: enrichment, -1 where not finite")
check(isTRUE(all.equal(np$V8, c(4951, signif(400 - log10(1.5), 6), signif(-log10(0.1875), 6), 0))),
      "pValue column: underflow bound, exact logarithm")
check(isTRUE(all.equal(np$V9, c(4951, signif(399 - log10(2.5), 6), 0, -1))),
      "qValue column: q above 1 counts as 1, undefined is -1")
check_equal(np$V10, rep(-1, 4), "unknown summits are -1")
bed <- read.delim(write_bed(result, tempfile(fileext = ".bed")), header = FALSE, colClasses = "character")
check_equal(unname(as.matrix(bed)), unname(as.matrix(read.delim(np_file, header = FALSE,
                                                                colClasses = "character")[, 1:6])),
            "BED holds the first six narrowPeak columns")
awkward <- data.frame(chr = "chr1", start = 0:5, end = 1:6, enrichment = c(1e5, 1e-4, 123456, NaN, -Inf, 0.1 + 0.2),
                      neg_log10_p = c(1e5, 1e-4, 3e-300, NaN, Inf, 7.25), neg_log10_q = c(0, 1, 2, 3, NA, 1 / 3),
                      stringsAsFactors = FALSE)
by_table <- tempfile()
write.table(data.frame(awkward$chr, awkward$start, awkward$end, sprintf("peak_%d", 1:6),
                       brenvik:::peak_scores(awkward$neg_log10_p), ".",
                       signif(ifelse(is.finite(awkward$enrichment), awkward$enrichment, -1), 6),
                       brenvik:::peak_file_log10(awkward$neg_log10_p), brenvik:::peak_file_log10(awkward$neg_log10_q),
                       -1L), by_table, sep = "\t", quote = FALSE, row.names = FALSE, col.names = FALSE)
check_equal(readLines(write_narrowpeak(awkward, tempfile())), readLines(by_table),
            "narrowPeak numbers written as write.table writes them")
check_equal(readLines(write_narrowpeak(awkward[0, ], tempfile())), character(0), "no regions, no lines")
both <- tempfile(c("np-", "bed-"))
brenvik:::write_peak_files(awkward, both[1], both[2])
check_equal(lapply(both, readLines), list(readLines(by_table), readLines(write_bed(awkward, tempfile()))),
            "a run's two peak files as written one by one")
scored <- write_lines_to(tempfile(), c("Chr\tStart", sprintf("chr1\t%d", 1:7)))
check_equal(vapply(c(scored, write_lines_to(tempfile(), "Chr\tStart"), write_lines_to(tempfile(), character(0))),
                   brenvik:::count_scored, 0L, USE.NAMES = FALSE), c(7L, 0L, 0L), "scored regions counted")
check(startsWith(error_of(write_bed(data.frame(x = 1), tempfile())), "'result' must be a result"),
      "export refuses other tables")

# --- The threshold range follows the depth of the deepest chromosome:
# d = reads x fragment / size, max(20, ceiling(d + 5 sqrt(d) + 10)).
contigs_of <- function(reads, sizes)
  data.frame(stem = c("chr1", "chr2", "contig3"), length = c(sizes, 1000), chip_reads = c(reads, 1e9))
depth_cases <- list(
  list(reads = c(20000, 10000), sizes = c(2e8, 1e8), min = 2L, expected = 20L),   # d = 0.02
  list(reads = c(16e6, 1e6), sizes = c(2e8, 1e8), min = 2L, expected = 46L),      # d = 16: 16 + 20 + 10
  list(reads = c(0, 4.5e6), sizes = c(2e8, 1e8), min = 2L, expected = 34L),       # d = 9 on the second: 9 + 15 + 10
  list(reads = c(0, 0), sizes = c(2e8, 1e8), min = 25L, expected = 25L))          # never below min_thresh
for (case in depth_cases)
  check_equal(brenvik:::depth_max_thresh(contigs_of(case$reads, case$sizes), 200L, case$min), case$expected,
              sprintf("max_thresh for reads %s (a deep contig outside the engine's slots aside)",
                      paste(case$reads, collapse = ",")))

# --- Overlap of region sets (half-open).
regions <- function(chr, start, end) data.frame(chr = chr, start = start, end = end, stringsAsFactors = FALSE)
b <- regions(c("chr1", "chr1", "chr2"), c(100, 150, 500), c(1000, 200, 600))
overlap_cases <- list(
  list(regions("chr1", 1000, 1100), FALSE),  # touches the end of 100-1000 only
  list(regions("chr1", 50, 101), TRUE),      # shares base 100
  list(regions("chr1", 900, 950), TRUE),     # inside the long region that starts before the short one
  list(regions("chr1", 0, 100), FALSE),
  list(regions("chr2", 550, 551), TRUE),
  list(regions("chr3", 100, 200), FALSE))
for (case in overlap_cases)
  check_equal(brenvik:::overlaps_any(case[[1]], b), case[[2]],
              sprintf("overlap of %s:%d-%d", case[[1]]$chr, case[[1]]$start, case[[1]]$end))
check_equal(brenvik:::overlaps_any(regions("chr1", 1, 2), b[0, ]), FALSE, "nothing overlaps an empty set")
score <- brenvik:::recall_precision(regions(c("chr1", "chr1"), c(120, 5000), c(160, 5100)), b)
check_equal(c(score$recall, score$precision), c(2 / 3, 1 / 2), "recall and precision")

# --- Plots: coverage from the run directory, written as non-empty PNGs.
# Control reads (fragment 50): forward at 100 covers 100-149; reverse at 300
# with 20 bases ends its fragment at 319, so it covers 270-319.
write_lines_to(file.path(rundir, "control", "chr1.txt"),
               c("r1 ACGTACGTACGTACGTACGT U0 1 0 0 genome.fa 100 F",
                 "r2 ACGTACGTACGTACGTACGT U0 1 0 0 genome.fa 300 R"))
write_lines_to(file.path(rundir, "signal", "chr1.sgr"), c("chr1 900 2", "chr1 1000 5", "chr1 1100 0"))
steps <- brenvik:::control_steps(rundir, "chr1", 0, 400, 50)
height_at <- function(s, x) s$y[max(which(s$x <= x))]
check_equal(vapply(c(99, 100, 149, 150, 269, 270, 319, 320), function(x) height_at(steps, x), 0),
            c(0, 1, 1, 0, 0, 1, 1, 0), "control coverage of forward and reverse fragments")
signal <- brenvik:::signal_steps(rundir, "chr1", 950, 1200)
check_equal(vapply(c(950, 999, 1000, 1099, 1100), function(x) height_at(signal, x), 0), c(2, 2, 5, 5, 0),
            "signal coverage from change points, height in force at the start first")
# Summits: the middle of the first highest stretch inside the region.
summit_regions <- data.frame(chr = c("chr1", "chr1", "chr1", "chr1", "chr2"), start = c(1000L, 950L, 850L, 1090L, 5L),
                             end = c(1100L, 1050L, 960L, 1200L, 50L), stringsAsFactors = FALSE)
check_equal(brenvik:::region_summits(summit_regions, file.path(rundir, "signal", ""), ".sgr"),
            c(1049L,  # height 5 over 1000-1099
              1024L,  # height 5 over 1000-1049 beats 2 over 950-999
              929L,   # height 2 over 900-959 beats 0 before 900
              1094L,  # height 5 over 1090-1099 beats 0 after 1100
              NA),    # no signal track for chr2
            "summits")
# Against coverage taken base by base: a shuffled track of 40 change points
# (no two in a row of one height) and regions anywhere around it.
set.seed(3)
track_positions <- sort(sample(0:3000, 40))
track_heights <- integer(40)
for (i in seq_along(track_heights))
  track_heights[i] <- sample(setdiff(0:6, if (i > 1L) track_heights[i - 1L]), 1L)
shuffled <- sample(40)
write_lines_to(file.path(rundir, "signal", "chr3.sgr"),
               sprintf("chr3\t%d\t%d", track_positions[shuffled], track_heights[shuffled]))
base_summit <- function(start, end) {
  bases <- start:(end - 1L)
  in_force <- findInterval(bases, track_positions)
  height <- ifelse(in_force == 0L, 0L, track_heights[pmax(in_force, 1L)])
  top <- which(height == max(height))
  run <- top[seq_len(which.max(diff(c(top, Inf)) > 1))] # the first stretch at the top height
  as.integer((bases[run[1L]] + bases[run[length(run)]]) %/% 2L)
}
random_regions <- data.frame(chr = "chr3", start = sample(0:3100, 60), stringsAsFactors = FALSE)
random_regions$end <- random_regions$start + sample(c(1:5, 50:400), 60, replace = TRUE)
check_equal(brenvik:::region_summits(random_regions, file.path(rundir, "signal", ""), ".sgr"),
            mapply(base_summit, random_regions$start, random_regions$end), "summits match base-by-base coverage")

summit_regions$summit <- c(1049L, 1024L, 929L, 1094L, NA)
summit_regions[c("neg_log10_p", "neg_log10_q", "enrichment")] <- 1
check_equal(read.delim(write_narrowpeak(summit_regions, file.path(result_dir, "peaks.narrowPeak")),
                       header = FALSE)$V10, c(49L, 74L, 79L, 4L, -1L), "narrowPeak summit offsets")
writeLines(c(report_header, sprintf("%s\t%d\t%d\t5\t1\t5\t4\t0.01\t0.05", summit_regions$chr,
                                    summit_regions$start, summit_regions$end - 1L)),
           file.path(result_dir, "report.txt"))
check_equal(brenvik_read_results(result_dir)$summit, summit_regions$summit, "summits read back from the peak file")

chr1_result <- brenvik:::new_result(result[result$chr == "chr1", ], list(rundir = rundir))
for (draw in list(function() plot(result), function() plot(brenvik:::new_result(empty, list())),
                  function() brenvik_plot_region(chr1_result, flank = 100))) {
  png_file <- tempfile(fileext = ".png")
  png(png_file, width = 600, height = 300)
  draw()
  dev.off()
  check(file.exists(png_file) && file.size(png_file) > 1000, paste("plot written as a non-empty PNG:", deparse1(body(draw))))
}

# --- A fatal engine error becomes an R error with the engine's message; the
# session goes on and the output directory holds no result.
write_lines_to(file.path(rundir, "mappability.txt"), "chr1\t0\t1000")
outdir <- file.path(fixture, "failed")
write_lines_to(file.path(outdir, "report.txt"), "left from an earlier run")
# The engine's child, ended by the error before R could tidy up, leaves no
# temporary directory where the session's child processes keep theirs.
children_tmp <- tempfile("children-tmp-")
dir.create(children_tmp)
session_tmp <- Sys.getenv("TMPDIR")
Sys.setenv(TMPDIR = children_tmp)
message <- error_of(brenvik_run(rundir, outdir = outdir, seed = 1, verbose = FALSE))
Sys.setenv(TMPDIR = session_tmp)
check_equal(message, sprintf("the engine failed: Error opening file %s. Program exiting.",
                             file.path(normalizePath(rundir), "chip", "chr1.txt")), "engine error message")
check_equal(list.files(outdir, all.files = TRUE, no.. = TRUE), character(0), "no result left after a failure")
check_equal(list.files(children_tmp, all.files = TRUE, no.. = TRUE), character(0),
            "no temporary directory left by the failed engine process")

finish()
