# The engine run.  The native call happens in a child Rscript: the engine ends
# its process on a fatal error, so the user's session must not be that
# process.  Outputs are written into a hidden directory inside outdir and
# moved into place only when the whole run has succeeded.

# The entry point's 29 arguments, in order and in the types it reads.
entry_arguments <- function(p, output, final, logfile) {
  names_max <- max(nchar(c(p$eland_prefix, p$input_prefix, p$sgr_prefix), type = "bytes")) +
    max(nchar(c(p$eland_suffix, p$input_suffix, p$sgr_suffix), type = "bytes"))
  list(MIN_CNUM = p$min_cnum, MAX_CNUM = p$max_cnum, N_SIMS = p$n_sims, READ_LENGTH = p$read_length,
       MAX_GAP = p$max_gap, MIN_FDR = p$min_fdr, MAX_COUNT = p$max_count, W_SIZE = p$w_size,
       W_PER_C = p$w_per_c, BIN_SIZE = p$bin_size, BIN_SIZE_M = p$bin_size_m,
       EXTENDED_REGION_SIZE = p$extended_region_size, PVAL_THRESH = p$qvalue, MAX_REG_EXT = p$max_reg_ext,
       ELAND_PREFIX = p$eland_prefix, ELAND_SUFFIX = p$eland_suffix, SGR_PREFIX = p$sgr_prefix,
       SGR_SUFFIX = p$sgr_suffix, MAP_FILENAME = p$map_filename, INPUT_PREFIX = p$input_prefix,
       INPUT_SUFFIX = p$input_suffix, OUTPUT = output, FINAL = final, MIN_THRESH = p$min_thresh,
       MAX_THRESH = p$max_thresh,
       FILENAME_LENGTH = as.integer(names_max + 6L), # chromosome name of at most 5 bytes and the terminator
       START = p$start_score, STOP = p$stop_score, LOGFILE = logfile)
}

same_value <- function(given, fixed) {
  if (is.numeric(fixed)) is.numeric(given) && length(given) == 1L && isTRUE(given == fixed)
  else identical(given, fixed)
}

# Settings of the prepared files: from the run directory, where a user value
# may only narrow the chromosome range; or all given directly.
resolve_files <- function(p, rundir) {
  if (is.null(rundir)) {
    for (name in c(file_settings, "min_cnum", "max_cnum"))
      if (is.null(p[[name]])) arg_error(name, "is required when no rundir is given")
    for (name in grep("_(prefix|suffix|filename)$", file_settings, value = TRUE))
      p[[name]] <- check_text(p[[name]], name)
    if (is.null(p$max_thresh)) p$max_thresh <- max(20L, p$min_thresh)
    return(check_geometry(p))
  }
  fixed <- rundir_settings(rundir)
  for (name in file_settings) {
    if (!is.null(p[[name]]) && !same_value(p[[name]], fixed[[name]]))
      arg_error(name, "is fixed by the run directory (", fixed[[name]], "); prepare the reads again to change it")
    p[[name]] <- fixed[[name]]
  }
  for (name in c("min_cnum", "max_cnum")) {
    if (is.null(p[[name]])) p[[name]] <- fixed[[name]]
    else p[[name]] <- check_whole(p[[name]], name, fixed$min_cnum, fixed$max_cnum)
  }
  if (is.null(p$max_thresh)) p$max_thresh <- depth_max_thresh(read_contigs(rundir), p$read_length, p$min_thresh)
  check_geometry(p)
}

brenvik_run <- function(rundir = NULL, outdir = NULL, n_sims = 100, min_fdr = 0.005, max_gap = 200,
                        min_thresh = 2, max_thresh = NULL, max_count = 3, bin_size = 100000, bin_size_m = 1000,
                        extended_region_size = 1000, max_reg_ext = 1000, qvalue = Inf, start_score = 1,
                        stop_score = -1, min_cnum = NULL, max_cnum = NULL, read_length = NULL, w_size = NULL,
                        w_per_c = NULL, eland_prefix = NULL, eland_suffix = NULL, input_prefix = NULL,
                        input_suffix = NULL, sgr_prefix = NULL, sgr_suffix = NULL, map_filename = NULL,
                        seed = NULL, verbose = TRUE) {
  p <- as.list(environment())
  rundir <- check_text(rundir, "rundir", null_ok = TRUE)
  if (!is.null(rundir) && !dir.exists(rundir)) arg_error("rundir", "names a directory that does not exist: ", rundir)
  if (is.null(outdir)) {
    if (is.null(rundir)) arg_error("outdir", "is required when no rundir is given")
    outdir <- file.path(rundir, "results")
  }
  outdir <- check_outdir(outdir)
  seed <- check_seed(seed)
  verbose <- check_flag(verbose, "verbose")
  p <- check_engine_settings(p)
  p <- resolve_files(p, rundir)
  holder <- hold_outdir(outdir, result_files)
  on.exit(release_outdir(holder))
  run_engine(p, rundir, outdir, holder, seed, verbose)
}

# The engine call, in a child Rscript that gets the job's path as an
# argument.  The child is supervised: it ends with this session, however the
# session ends.  Results are staged in outdir's staging directory and moved
# into place by the holder of outdir only when the whole run has succeeded.
run_engine <- function(p, rundir, outdir, holder, seed, verbose) {
  partial <- staging_dir(outdir)
  # An engine error ends the child before R could remove its own temporary
  # directory, so it gets one made here.  Never inside outdir: R removes its
  # temporary directory through a shell, so its path must hold nothing a
  # shell reads.
  tmpdir <- child_tmpdir()
  # The job lives with the staged results: the child's command line names
  # outdir, and whatever a killed run leaves is in one place, the next run's
  # to remove.
  job_file <- file.path(partial, "engine-job.rds")
  memory_file <- file.path(partial, "engine-memory")
  on.exit(unlink(tmpdir, recursive = TRUE), add = TRUE)
  staged <- stats::setNames(file.path(partial, result_files), names(result_files))
  job <- list(core = engine_path("core"), main = engine_path("main"), seed = seed, memory_file = memory_file,
              args = entry_arguments(p, staged[["regions"]], staged[["report"]], staged[["log"]]))
  # Uncompressed: a compressed file's failed close passes without a word.
  write_checked(job_file, function() saveRDS(job, job_file, compress = FALSE))
  if (verbose) message(sprintf("brenvik: scoring chromosomes %d to %d (%d simulations per window)",
                               p$min_cnum, p$max_cnum, p$n_sims))
  started <- proc.time()[["elapsed"]]
  # The child needs base R only: without the default packages it starts in a
  # fraction of the time and memory.
  child <- run_tool(rscript_path(), c("--vanilla", "--default-packages=NULL",
                                      system.file("scripts", "run_engine.R", package = "brenvik"), job_file),
                    env = if (is.null(tmpdir)) NULL else c("current", TMPDIR = tmpdir))
  if (child$status != 0L) tool_error("the engine", child)
  elapsed <- proc.time()[["elapsed"]] - started

  run <- list(rundir = if (is.null(rundir)) "" else normalizePath(rundir), seed = seed,
              regions_scored = count_scored(staged[["regions"]]), elapsed_seconds = round(elapsed, 2),
              engine_memory_kb = engine_memory(memory_file))
  run <- c(run, p[setdiff(names(p), c("rundir", "outdir", "seed", "verbose"))])
  result <- read_report(staged[["report"]])
  write_checked(staged[["settings"]], function() write_settings(run, staged[["settings"]]))
  commit_outdir(holder, outdir)
  run$outdir <- normalizePath(outdir)
  if (verbose) message(sprintf("brenvik: %d regions reported%s of %d scored, in %.1f s", nrow(result),
                               cutoff_text(p$qvalue), run$regions_scored, elapsed))
  new_result(result, run)
}

# A fresh directory in the session's own temporary directory, whose path
# holds only characters no shell interprets; NULL (the child makes its own in
# the system's) when the session's path holds others.
child_tmpdir <- function() {
  dir <- tempfile("engine-")
  if (!grepl("^[A-Za-z0-9/._+-]+$", dir)) return(NULL)
  dir.create(dir)
  dir
}

# Peak resident memory of the engine's process, in kB, as the child noted it.
engine_memory <- function(path) {
  if (!file.exists(path)) return(NA_integer_)
  suppressWarnings(as.integer(sub("\\s*kB$", "", readLines(path, warn = FALSE)[1L])))
}
