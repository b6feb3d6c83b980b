# Small fixtures written by the tests themselves, and expectations on the
# package's R errors.

write_lines_to <- function(path, lines) {
  dir.create(dirname(path), recursive = TRUE, showWarnings = FALSE)
  writeLines(lines, path)
  invisible(path)
}

# The condition message of `expr`, or NA when it raised none.
error_of <- function(expr) tryCatch({ expr; NA_character_ }, error = conditionMessage)

# The package's errors are fixed sentences that name the argument: the start
# of the message is what a user reads first, so that is what is compared.
expect_error_starting <- function(expr, prefix) {
  message <- error_of(expr)
  expect(!is.na(message) && startsWith(message, prefix),
         sprintf("expected an error starting\n  %s\ngot\n  %s", prefix, message))
}

# A prepared run directory of three 1000-base windows on chromosomes 1 to 3,
# with one BED read beside it (a valid input path for the argument checks).
manifest_lines <- c("brenvik_run_directory\t2", "genome\thg19", "fragment_length\t50", "window_size\t1000",
                    "windows_per_chromosome\t3", "min_cnum\t1", "max_cnum\t3", "chip_reads_kept\t4",
                    "control_reads_kept\t2")
# Contig "1" takes the engine's slot chr1; "2L" has none and its own stem.
contig_lines <- c("name\tlength\tmitochondrial\tstem\tchip_reads\tcontrol_reads\tmappable_bases",
                  "1\t3000\t0\tchr1\t4\t2\t3000", "2L\t2500\t0\tcontig2\t0\t0\t2500")

rundir_fixture <- function() {
  fixture <- tempfile("rpkg-fixture-")
  reads <- write_lines_to(file.path(fixture, "reads.bed"), "chr1\t100\t150\tr1\t0\t+")
  rundir <- file.path(fixture, "run")
  write_lines_to(file.path(rundir, "manifest.tsv"), manifest_lines)
  write_lines_to(file.path(rundir, "contigs.tsv"), contig_lines)
  list(dir = fixture, reads = reads, rundir = rundir)
}

report_header <- "Chr\tStart\tStop\tSample_tags\tAdj_control_tags\tEnrichment\tExcess\tp_value\tq_value"
# Four regions as the engine prints them: an underflowed p-value (0), one
# below the double range, an infinite enrichment, and a not-a-number one.
report_rows <- c("chr3\t100\t199\t20000\t1\t20000\t19999\t0\t0",
                 "chr1\t1000\t1099\t12\t3\t4.8\t9\t1.5e-400\t2.5e-399",
                 "chr1\t5000\t5099\t4\t1\tinf\t3\t0.1875\t1.8",
                 "chr2\t10\t20\t0\t1\t-nan\t-1\t1\tnan")

# A finished result directory holding the report above, run on `rundir`.
result_fixture <- function(rundir) {
  result_dir <- file.path(dirname(rundir), "result")
  write_lines_to(file.path(result_dir, "report.txt"), c(report_header, report_rows))
  write_lines_to(file.path(result_dir, "settings.tsv"), c(sprintf("rundir\t%s", rundir), "qvalue\t1"))
  result_dir
}

# The result of a run directory with its coverage: control reads (fragment
# 50) forward at 100 covering 100-149 and reverse at 300 with 20 bases, whose
# fragment ends at 319 and covers 270-319; ChIP signal 2 over 900-999, 5 over
# 1000-1099.
coverage_fixture <- function() {
  f <- rundir_fixture()
  write_lines_to(file.path(f$rundir, "control", "chr1.txt"),
                 c("r1 ACGTACGTACGTACGTACGT U0 1 0 0 genome.fa 100 F",
                   "r2 ACGTACGTACGTACGTACGT U0 1 0 0 genome.fa 300 R"))
  write_lines_to(file.path(f$rundir, "signal", "chr1.sgr"), c("chr1 900 2", "chr1 1000 5", "chr1 1100 0"))
  f$result_dir <- result_fixture(f$rundir)
  f
}

# Locations of a result's regions, for comparing two region sets.
located <- function(x) paste(x$chr, x$start, x$end)
