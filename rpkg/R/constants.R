# The package's fixed names and values, in one place and loaded first (see
# Collate in DESCRIPTION): what the other files define at load time may use
# them, and nothing depends on the order of the other files.

# The native parts, as the package installs them: the engine's libraries and
# the one command, whose subcommands (call, prep, simulate, hold-outdir) R runs.
engine_files <- c(core = "brenvik_core.so", main = "brenvik_main.so", call = "brenvik")
# An install's parts directory, relative to the prefix of its bin/brenvik
# (the install's layout: cmake/layout.cmake).
installed_parts_dir <- file.path("lib", "brenvik")

# The run directory as brenvik-prep writes it.  Its one home is the
# preparation's layout header (tools/common/layout.h); these names mirror it.
# Per contig <dir>/<stem><suffix> holds the ChIP and control reads and the
# signal track.
rundir_layout <- list(manifest = "manifest.tsv", contigs = "contigs.tsv", mappability = "mappability.txt",
                      chip_dir = "chip", control_dir = "control", signal_dir = "signal", reads_suffix = ".txt",
                      signal_suffix = ".sgr")
run_dir_magic <- "brenvik_run_directory"
run_dir_version <- 2L
contig_columns <- c("name", "length", "mitochondrial", "stem", "chip_reads", "control_reads", "mappable_bases")

# The engine's names of its chromosome slots 1..25: the stems of the contigs
# it runs when a run directory is given, its own names otherwise.
engine_slot_names <- c(paste0("chr", seq_len(22L)), "chrX", "chrY", "chrM")
engine_slots <- length(engine_slot_names)

# Choices of the preparation, for brenvik_call and brenvik_prepare alike; the
# command line's are the same (a test holds them to its --help).  "bampe":
# paired-end alignments, one fragment per proper pair.
genomes <- c("hg19", "hg38", "mm10", "mm39")
read_formats <- c("auto", "bam", "bampe", "sam", "cram", "bed")

# The bounds brenvik_prepare checks, the command line's own (its settings
# table, which `brenvik describe --settings` prints; a test holds them to it).
prepare_bounds <- list(fragment_length = c(1L, 100000L), window_size = c(1000L, 100000000L), min_mapq = c(0L, 255L))

# The files of brenvik_run's result directory.
result_files <- c(regions = "regions.txt", report = "report.txt", log = "engine.log", settings = "settings.tsv")

# Settings of brenvik_run that the prepared files fix; a run directory supplies them.
file_settings <- c("read_length", "w_size", "w_per_c", "eland_prefix", "eland_suffix", "input_prefix",
                   "input_suffix", "sgr_prefix", "sgr_suffix", "map_filename")

# The engine's final report: its header, and the column types scan reads it
# with (numbers that may be "inf", "-nan" or below the double range stay text).
report_header <- c("Chr", "Start", "Stop", "Sample_tags", "Adj_control_tags", "Enrichment", "Excess", "p_value",
                   "q_value")
report_types <- list("", 0L, 0L, 0L, 0L, "", 0L, "", "")

# The engine's p-values are extended-precision reals; one that underflowed
# even there (reported as 0) lies below about 3.6e-4951.
underflow_neg_log10 <- 4951

# An output directory's lock, which gives it to one run at a time, and its
# marker, which lists the files runs put there: the command line's own
# (tools/call/outdir/outdir.h), which owns the directory for R's runs too.
lock_name <- ".brenvik-lock"
marker_name <- ".brenvik"
# The marker's "commit <tab> N <tab> state" line: N grows with each commit,
# the state is the first word while files are swapped, the second after.
marker_commit <- c(key = "commit", writing = "writing", done = "done")
# A run stages what it writes here; the holder of the lock removes any
# ".brenvik-tmp-" name it finds (an interrupted run's).
staging_name <- ".brenvik-tmp-staged"
staged_pattern <- "^[.]brenvik-tmp-"

# Types of the peak table's columns that read.delim need not guess: read as
# text first, positions and decimals cost many times their size.
peak_table_types <- c(contig = "character", name = "character", start = "integer", end = "integer",
                      score = "integer", summit = "integer", fold_enrichment = "numeric", minus_log10_p = "numeric",
                      minus_log10_q = "numeric", expected = "numeric", local_control = "numeric")

# The files of a call named NAME, by kind: NAME followed by these.
call_file_suffixes <- c(narrowpeak = "_peaks.narrowPeak", summits = "_summits.bed", table = "_peaks.tsv",
                        broadpeak = "_peaks.broadPeak", gappedpeak = "_peaks.gappedPeak",
                        log = ".log", chip_track = "_chip.bw", control_track = "_control.bw",
                        fold_enrichment_track = "_fold_enrichment.bw", minus_log10_p_track = "_minus_log10_p.bw",
                        chip_cpm_track = "_chip_cpm.bw", control_cpm_track = "_control_cpm.bw",
                        chip_bedgraph = "_chip.bedGraph.gz", control_bedgraph = "_control.bedGraph.gz",
                        fold_enrichment_bedgraph = "_fold_enrichment.bedGraph.gz",
                        minus_log10_p_bedgraph = "_minus_log10_p.bedGraph.gz", chip_cpm_bedgraph = "_chip_cpm.bedGraph.gz",
                        control_cpm_bedgraph = "_control_cpm.bedGraph.gz", run = "_run",
                        idr_pairs = "_idr.tsv")

# The size of brenvik_report's pictures: 7 x 5 inches at 150 dots per inch.
report_png <- list(width = 1050L, height = 750L, res = 150L)
