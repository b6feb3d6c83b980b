# Preparation: reads in BAM/SAM/CRAM/BED become a run directory of the files
# the engine reads (see `brenvik prep`).  Its manifest, written last, tells the
# engine's geometry and marks the directory as complete.

check_prepare_args <- function(a) {
  a$chip <- check_file(a$chip, "chip")
  a$control <- check_file(a$control, "control")
  a$outdir <- check_outdir(a$outdir)
  a$genome <- check_choice(a$genome, "genome", genomes, null_ok = TRUE)
  a$chrom_sizes <- check_file(a$chrom_sizes, "chrom_sizes", null_ok = TRUE)
  bounded <- function(name) check_whole(a[[name]], name, prepare_bounds[[name]][1L], prepare_bounds[[name]][2L])
  if (!is.null(a$fragment_length)) a$fragment_length <- bounded("fragment_length")
  a$window_size <- bounded("window_size")
  a$mappable <- check_file(a$mappable, "mappable", null_ok = TRUE)
  a$blacklist <- check_file(a$blacklist, "blacklist", null_ok = TRUE)
  a$min_mapq <- bounded("min_mapq")
  a$format <- check_format(a$format)
  a$verbose <- check_flag(a$verbose, "verbose")
  a
}

run_prepare <- function(a) {
  args <- c("--chip", a$chip, "--control", a$control, "--outdir", a$outdir, "--window-size", a$window_size,
            "--min-mapq", a$min_mapq, "--format", a$format)
  # Without a length the tool estimates it, as brenvik call does.
  if (!is.null(a$fragment_length)) args <- c(args, "--fragment-length", a$fragment_length)
  # A sizes file is the more specific table; without either the BAM header is used.
  if (!is.null(a$chrom_sizes)) args <- c(args, "--chrom-sizes", a$chrom_sizes)
  else if (!is.null(a$genome)) args <- c(args, "--genome", a$genome)
  if (!is.null(a$mappable)) args <- c(args, "--mappable", a$mappable)
  if (!is.null(a$blacklist)) args <- c(args, "--blacklist", a$blacklist)
  # The tool builds the directory beside its target, so the parent must exist.
  dir.create(dirname(a$outdir), recursive = TRUE, showWarnings = FALSE)
  result <- run_tool(engine_path("call"), c("prep", as.character(args)), echo = a$verbose)
  if (result$status != 0L) {
    result$stderr <- in_r_terms(result$stderr, names(formals(brenvik_prepare)))
    tool_error("read preparation", result)
  }
  read_manifest(a$outdir)
  normalizePath(a$outdir)
}

brenvik_prepare <- function(chip, control, outdir, genome = NULL, chrom_sizes = NULL, fragment_length = 200,
                            window_size = 100000, mappable = NULL, blacklist = NULL, min_mapq = 0,
                            format = "auto", verbose = TRUE) {
  a <- check_prepare_args(list(chip = chip, control = control, outdir = outdir, genome = genome,
                               chrom_sizes = chrom_sizes, fragment_length = fragment_length,
                               window_size = window_size, mappable = mappable, blacklist = blacklist,
                               min_mapq = min_mapq, format = format, verbose = verbose))
  run_prepare(a)
}

manifest_int <- function(manifest, key) {
  value <- suppressWarnings(as.integer(manifest[key]))
  if (is.na(value)) stop(sprintf("manifest.tsv has no whole number under '%s'", key), call. = FALSE)
  value
}

# The highest signal threshold a run tries.  The range must reach past the
# coverage that random placement of a window's reads gives by chance, or deep
# data find nothing: at least 20, and above the deepest contig's mean
# fragment coverage d by d + 5 sqrt(d) + 10.  Only the contigs the engine
# runs (those in its slots) count.
depth_max_thresh <- function(contigs, fragment_length, min_thresh) {
  slots <- contigs[contigs$stem %in% engine_slot_names, , drop = FALSE]
  depth <- max(0, slots$chip_reads * fragment_length / slots$length, na.rm = TRUE)
  as.integer(max(20, min_thresh, ceiling(depth + 5 * sqrt(depth) + 10)))
}

# Engine file names and geometry of a prepared directory, in brenvik_run's terms.
rundir_settings <- function(rundir) {
  m <- read_manifest(rundir)
  dir <- normalizePath(rundir)
  if (manifest_int(m, "min_cnum") == 0L)
    stop(sprintf("'%s' has no contig the engine numbers (%s, or without \"chr\"): brenvik_run cannot run it",
                 rundir, "chr1..chr22, chrX, chrY, chrM"), call. = FALSE)
  list(read_length = manifest_int(m, "fragment_length"), w_size = manifest_int(m, "window_size"),
       w_per_c = manifest_int(m, "windows_per_chromosome"), min_cnum = manifest_int(m, "min_cnum"),
       max_cnum = manifest_int(m, "max_cnum"),
       eland_prefix = file.path(dir, rundir_layout$chip_dir, ""), eland_suffix = rundir_layout$reads_suffix,
       input_prefix = file.path(dir, rundir_layout$control_dir, ""), input_suffix = rundir_layout$reads_suffix,
       sgr_prefix = file.path(dir, rundir_layout$signal_dir, ""), sgr_suffix = rundir_layout$signal_suffix,
       map_filename = file.path(dir, rundir_layout$mappability))
}
