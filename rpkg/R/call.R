# The whole job from read files, run by the command line `brenvik call`: R
# builds its arguments, watches it run and reads the files it writes.  The
# command checks every setting, owns the output directory and writes every
# result file, so R and the shell give the same files for the same inputs.

brenvik_call <- function(chip, control = NULL, outdir = tempfile("brenvik-"), name = "brenvik", genome = NULL,
                         chrom_sizes = NULL, format = "auto", fragment_length = NULL, fdr = 0.05, pvalue = NULL,
                         seed = NULL, threads = NULL, window_size = NULL, mappable = NULL, blacklist = NULL,
                         min_mapq = NULL, max_duplicates = NULL, tracks = FALSE, track_kinds = NULL, keep_run = FALSE,
                         swap_check = FALSE, call_summits = FALSE, allow_beyond_contig = FALSE, assay = NULL,
                         verbose = TRUE, broad = FALSE, replicates = FALSE,
                         idr = NULL) {
  args <- call_arguments(as.list(environment()))
  verbose <- check_flag(verbose, "verbose")
  started <- proc.time()[["elapsed"]]
  said <- run_command(engine_path("call"), args, verbose)
  result <- read_consistent(outdir, function() read_call(outdir, name))
  attr(result, "run")$total_seconds <- round(proc.time()[["elapsed"]] - started, 2)
  for (w in said$warnings) warning(w, call. = FALSE)
  if (verbose) message(sprintf("brenvik: %d regions at %s, in %s", nrow(result), attr(result, "run")$cutoff,
                               outdir))
  result
}

# brenvik_call's arguments that pass a value through, and its switches: the
# command's options they become (its settings table; a test holds them to it).
valued_options <- c(genome = "--genome", chrom_sizes = "--chrom-sizes", format = "--format",
                    fragment_length = "--fragment-length", fdr = "--fdr", pvalue = "--pvalue", seed = "--seed",
                    threads = "--threads", window_size = "--window-size", mappable = "--mappable",
                    blacklist = "--blacklist", min_mapq = "--min-mapq", max_duplicates = "--max-duplicates",
                    assay = "--assay", idr = "--idr")
switch_options <- c(keep_run = "--keep-run", swap_check = "--swap-check", replicates = "--replicates",
                    call_summits = "--call-summits", allow_beyond_contig = "--allow-beyond-contig", broad = "--broad")

# The command's arguments from brenvik_call's.  Only the shapes are checked
# here; the values are the command's to judge, in its own words.
call_arguments <- function(a) {
  files <- function(value, what) {
    if (!is.character(value) || !length(value) || anyNA(value) || !all(nzchar(value)))
      arg_error(what, "must name one or more files, not ", shown(value))
    value
  }
  a$format <- check_format(a$format)
  # A list holds one sample per element (replicates, or their controls): one -t or -c each.
  samples <- function(value, flag, what) {
    groups <- if (is.list(value)) value else list(value)
    if (!length(groups)) arg_error(what, "must name one or more files, not an empty list")
    unlist(lapply(groups, function(g) c(flag, files(g, what))), use.names = FALSE)
  }
  args <- c("call", samples(a$chip, "-t", "chip"), if (!is.null(a$control)) samples(a$control, "-c", "control"),
            "--outdir", check_outdir(a$outdir), "-n", check_text(a$name, "name"))
  for (key in names(valued_options)) {
    value <- a[[key]]
    if (is.null(value)) next
    if (!(is.character(value) || is.numeric(value)) || length(value) != 1L || is.na(value))
      arg_error(key, "must be a single value, not ", shown(value))
    args <- c(args, valued_options[[key]],
              if (is.numeric(value)) format(value, scientific = FALSE, digits = 15L) else value)
  }
  tracks <- a$tracks
  if (!isFALSE(tracks)) args <- c(args, "--tracks", if (isTRUE(tracks)) "bigwig" else check_text(tracks, "tracks"))
  kinds <- a$track_kinds
  if (!is.null(kinds)) {
    if (!is.character(kinds) || !length(kinds) || anyNA(kinds))
      arg_error("track_kinds", "must name one or more kinds of track, not ", shown(kinds))
    args <- c(args, "--track-kinds", paste(kinds, collapse = ","))
  }
  for (key in names(switch_options)) if (check_flag(a[[key]], key)) args <- c(args, switch_options[[key]])
  c(args, "--parent-pid", as.character(Sys.getpid())) # the command stops itself when this session ends
}

# Runs a command from its argument vector (no shell ever reads it) and waits,
# so that an interrupt of the session stops it; its progress goes to the
# console when verbose.  An error that carries what it said when it fails;
# otherwise its warnings.
run_command <- function(path, args, verbose) {
  said <- new.env() # the warnings, gathered as the lines come
  said$warnings <- character(0)
  progress <- function(line) {
    if (grepl("] warning: ", line, fixed = TRUE)) said$warnings <- c(said$warnings, sub("^.*\\] warning: ", "", line))
    else if (verbose) message(line)
  }
  outcome <- run_process(path, args, on_stderr = progress)
  if (outcome$status != 0L) {
    lines <- outcome$stderr
    errors <- sub("^brenvik call: error: ", "", grep("^brenvik call: error: ", lines, value = TRUE))
    if (!length(errors)) {
      ended <- if (outcome$status < 0L) sprintf("was ended by signal %d", -outcome$status)
               else sprintf("failed with exit status %d", outcome$status)
      errors <- c(sprintf("brenvik call %s; its last words:", ended), utils::tail(lines, 5L))
    }
    stop(in_r_terms(paste(errors, collapse = "\n"), names(formals(brenvik_call))), call. = FALSE)
  }
  list(warnings = in_r_terms(said$warnings, names(formals(brenvik_call))))
}
