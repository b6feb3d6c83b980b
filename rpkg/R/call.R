# The whole job from read files: preparation into outdir/run, then the engine
# with results in outdir.  Every argument is checked before either starts.

brenvik_call <- function(chip, control, genome = NULL, outdir = tempfile("brenvik-"), chrom_sizes = NULL,
                         fragment_length = 200, window_size = 100000, mappable = NULL, blacklist = NULL,
                         min_mapq = 0, format = "auto", qvalue = Inf, seed = NULL, verbose = TRUE, ...) {
  outdir <- check_outdir(outdir)
  prep <- check_prepare_args(list(chip = chip, control = control, outdir = file.path(outdir, "run"),
                                  genome = genome, chrom_sizes = chrom_sizes, fragment_length = fragment_length,
                                  window_size = window_size, mappable = mappable, blacklist = blacklist,
                                  min_mapq = min_mapq, format = format, verbose = verbose))
  dots <- list(...)
  engine_args <- setdiff(names(formals(brenvik_run)),
                         c("rundir", "outdir", "qvalue", "seed", "verbose", file_settings))
  check_dots_names(dots, engine_args, "brenvik_call")
  p <- utils::modifyList(lapply(formals(brenvik_run)[engine_args], eval), dots)
  p$qvalue <- qvalue
  p <- check_engine_settings(p)
  # The prepared genome may narrow this range further; that is checked once it is known.
  if (!is.null(p$min_cnum)) p$min_cnum <- check_whole(p$min_cnum, "min_cnum", 1L, engine_slots)
  if (!is.null(p$max_cnum))
    p$max_cnum <- check_whole(p$max_cnum, "max_cnum", if (is.null(p$min_cnum)) 1L else p$min_cnum, engine_slots)
  seed <- check_seed(seed)
  for (what in c("prep", "core", "main")) engine_path(what) # a missing build fails before any work

  started <- proc.time()[["elapsed"]]
  lock <- lock_outdir(outdir) # taken before run/ is replaced under a running call
  on.exit(unlock_outdir(lock))
  engine <- start_engine(outdir) # starts up while the reads are prepared
  on.exit(close_engine(engine), add = TRUE, after = FALSE)
  if (verbose) message("brenvik: preparing reads into ", prep$outdir)
  rundir <- run_prepare(prep)
  result <- run_engine(resolve_files(p, rundir), rundir, outdir, seed, verbose, engine)
  attr(result, "run")$total_seconds <- round(proc.time()[["elapsed"]] - started, 2)
  result
}
