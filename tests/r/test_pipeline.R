# Whole runs through R on small planted fixtures.  Every expected value below
# is worked out by hand from the fixture (comments show the arithmetic); with
# an empty mappability file every simulated read lands at position 0, so the
# background and the chosen thresholds do not depend on the random draws.
source(file.path(Sys.getenv("BRENVIK_SOURCE", "."), "tests/r/helpers.R"))

eland_lines <- function(positions, strand = "F")
  sprintf("r%d ACGTACGTAC U0 1 0 0 genome.fa %d %s", seq_along(positions), positions, strand)

write_chromosome <- function(dir, name, sample, control, signal = NULL) {
  writeLines(eland_lines(sample), file.path(dir, paste0("s_", name, ".txt")))
  writeLines(eland_lines(control), file.path(dir, paste0("c_", name, ".txt")))
  if (!is.null(signal))
    writeLines(sprintf("%s %d %d", name, signal[, 1], signal[, 2]), file.path(dir, paste0("g_", name, ".sgr")))
}

planted_args <- function(dir, ...)
  entry_args(dir, MIN_CNUM = 1L, MAX_CNUM = 5L, N_SIMS = 5L, READ_LENGTH = 50L, MAX_GAP = 10L, MIN_FDR = 0.1,
             MAX_COUNT = 20000L, W_SIZE = 1000L, W_PER_C = 3L, BIN_SIZE = 500L, EXTENDED_REGION_SIZE = 50L,
             MAX_REG_EXT = 50L, PVAL_THRESH = 0.05, MIN_THRESH = 1L, MAX_THRESH = 20003L, ...)

# chr1: a long region 100-199 (window 0, 12 reads) and a short one 2040-2060
#   (window 2, 5 reads) with control reads in its flanks.
#   Regression bins of 500 with (control, sample) distinct starts:
#   bin 0 (2, 10), bin 1 (1, 2), bin 3 (4, 0) stays out, bin 4 (2, 5):
#   n 3, sx 5, sy 17, sxx 9, sxy 32 -> (96 - 85) / (27 - 25) = 5.5.
# chr2: bins (1, 10) and (2, 2) -> (28 - 36) / (10 - 9) = -8: skipped, no signal file.
# chr3, chr4: 20,000 and 18,000 reads stacked at 150, bins (1, 1) and (2, 2) -> factor 1;
#   the p-values underflow to 0 and the z-scores order them.
# chr5: no control reads, so no bin enters and the factor is not a number:
#   skipped like a negative one, its signal file never opened.
build_planted <- function() {
  dir <- new_run_dir()
  write_chromosome(dir, "chr1", sample = c(seq(100L, 190L, 10L), 600L, 700L, seq(2010L, 2030L, 5L)),
                   control = c(300L, 400L, 600L, 1945L, 1950L, 1955L, 1960L, 2000L, 2100L),
                   signal = rbind(c(100, 20), c(200, 0), c(2040, 20), c(2061, 0)))
  write_chromosome(dir, "chr2", sample = c(seq(100L, 190L, 10L), 600L, 700L), control = c(400L, 600L, 650L))
  for (case in list(c(3, 20000), c(4, 18000)))
    write_chromosome(dir, paste0("chr", case[1]), sample = c(rep(150L, case[2]), 600L, 700L),
                     control = c(400L, 600L, 650L), signal = rbind(c(100, 30000), c(200, 0)))
  write_chromosome(dir, "chr5", sample = c(100L, 600L), control = integer(0))
  dir
}

output_header <- "Chr\tStart\tStop\tSample_tags\tAdj_control_tags\tEnrichment\tExcess\tp_value"
region_lines <- c(
  # 10 tags; no control in 50-199, so 1 adjusted tag; enrichment 10 / 5.5; p = (1 + 11) / 2^11
  paste("chr1", 100, 199, 10, 1, sprintf("%.15g", 10 / 5.5), 9, sprintf("%.15g", 12 / 2048), sep = "\t"),
  # 5 tags; control: own count 1, widened count 6 scaled by 21 / 121 = 1.0413...; times 5.5 = 5.727 -> 6;
  # p = (1 + 11 + 55 + 165 + 330 + 462 + 462) / 2^11
  paste("chr1", 2040, 2060, 5, 6, sprintf("%.15g", 605 / 693), -1, sprintf("%.15g", 1486 / 2048), sep = "\t"),
  paste("chr3", 100, 199, 20000, 1, 20000, 19999, 0, sep = "\t"),
  paste("chr4", 100, 199, 18000, 1, 18000, 17999, 0, sep = "\t"))
window_lines <- c(
  "Chr\tWindow\tAct_reads\tThresh\tFDR\tCount_at_thresh",
  "chr1\t0\t12\t13\t0\t1", # the simulated count falls first at 13, where 0 / 1 observed is accepted
  "chr1\t2\t5\t6\t0\t1",
  "Error: Scaling factor negative on chromosome chr2.  Chromosome skipped.",
  "chr3\t0\t20002\t20003\t0\t1",
  "chr4\t0\t18002\t18003\t0\t1",
  "Error: Scaling factor not a number on chromosome chr5.  Chromosome skipped.")
final_lines <- c(
  "Chr\tStart\tStop\tSample_tags\tAdj_control_tags\tEnrichment\tExcess\tp_value\tq_value",
  # zero block by z-score: (1 - 10000.5) / sqrt(5000.25) = -141.4 before (1 - 9000.5) / sqrt(4500.25) = -134.2
  "chr3\t100\t199\t20000\t1\t20000\t19999\t0\t0",
  "chr4\t100\t199\t18000\t1\t18000\t17999\t0\t0",
  # rank 3 of 4: q = p * 4 / 3; the region of rank 4 has q = 0.7256 > 0.05 and is left out
  paste("chr1", 100, 199, 10, 1, sprintf("%g", 10 / 5.5), 9, sprintf("%g", 12 / 2048), sprintf("%g", 12 / 2048 * 4 / 3),
        sep = "\t"))

run_logged <- function(args, seed = NULL) {
  code <- c("load_engine()", sprintf("args <- %s", deparse1(args)),
            sprintf("invisible(call_entry(args, seed = %s))", deparse(seed)))
  run_child(code)
}

# --- The whole job on the planted fixture.
dir <- build_planted()
args <- planted_args(dir)
child <- run_logged(args, seed = 3L)
check_equal(child$status, 0L, "planted run succeeds")
check_equal(child$stderr, character(0), "nothing on standard error")
check_equal(readLines(args$OUTPUT), c(output_header, region_lines), "all-regions output")
check_equal(readLines(args$FINAL), final_lines, "final report")
check_equal(readLines(args$LOGFILE), window_lines, "window report and notices")

# Same inputs, clock-seeded entry: this fixture does not depend on the draws.
# A FILENAME_LENGTH far below the paths' lengths changes nothing either: names
# are sized from what they hold.
first <- lapply(c(args$OUTPUT, args$FINAL, args$LOGFILE), readBin, what = "raw", n = 1e7)
args$FILENAME_LENGTH <- 4L
child <- run_child(c("load_engine()", sprintf("args <- %s", deparse1(args)), "invisible(call_entry(args))"))
again <- lapply(c(args$OUTPUT, args$FINAL, args$LOGFILE), readBin, what = "raw", n = 1e7)
check_equal(again, first, "clock-seeded run gives the same files")

# --- A missing signal file after finished chromosomes ends the run: earlier
# region lines stay, the final report stays empty.
dir <- build_planted()
write_chromosome(dir, "chr6", sample = c(100L, 600L), control = c(400L, 600L, 650L)) # factor 0 goes on
args <- planted_args(dir, MAX_CNUM = 6L)
child <- run_logged(args, seed = 3L)
check_equal(child$status, 1L, "missing signal file is fatal")
check_equal(child$stderr, sprintf("Error opening file %s. Program exiting.", file.path(dir, "g_chr6.sgr")),
            "message names the signal file")
check_equal(readLines(args$OUTPUT), c(output_header, region_lines), "finished chromosomes keep their lines")
check(file.exists(args$FINAL) && file.size(args$FINAL) == 0, "final report empty after a fatal error")

# --- Random placement: same seed, byte-identical files.
dir <- new_run_dir()
writeLines(sprintf("chr1 %d 5000", 0:3), file.path(dir, "map.txt"))
set.seed(11)
sample_pos <- sort(c(sample(0:19999, 400, replace = TRUE), 3000L + sample(0:300, 150, replace = TRUE)))
write_chromosome(dir, "chr1", sample = sample_pos, control = sort(sample(0:19999, 400, replace = TRUE)))
coverage <- tabulate(unlist(lapply(sample_pos, function(p) (p:(p + 49)) + 1L)), nbins = 20100)
changes <- which(diff(c(-1L, coverage)) != 0)
writeLines(sprintf("chr1 %d %d", changes - 1L, coverage[changes]), file.path(dir, "g_chr1.sgr"))
args <- entry_args(dir, MIN_CNUM = 1L, MAX_CNUM = 1L, N_SIMS = 20L, READ_LENGTH = 50L, MAX_COUNT = 3L,
                   W_SIZE = 5000L, W_PER_C = 4L, BIN_SIZE = 500L, MIN_THRESH = 2L, MAX_THRESH = 20L,
                   PVAL_THRESH = 1)
runs <- lapply(1:2, function(i) {
  check_equal(run_logged(args, seed = 42L)$status, 0L, "seeded random run succeeds")
  lapply(c(args$OUTPUT, args$FINAL, args$LOGFILE), readBin, what = "raw", n = 1e7)
})
check_equal(runs[[2]], runs[[1]], "same seed, byte-identical output, report and log")
regions <- read.delim(args$OUTPUT)
check(any(regions$Start <= 3300 & regions$Stop >= 3000 & regions$p_value < 1e-10),
      "the planted region of the random fixture is found")

finish()
