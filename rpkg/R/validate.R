# Argument checks.  They all run before any file is written or any native
# code is loaded: the engine validates nothing a user can get wrong, and a
# fatal error there ends a process, so every mistake must surface here as an
# R error that names the argument.

arg_error <- function(name, ...) {
  what <- paste0(...)
  stop(sprintf("'%s' %s", name, what), call. = FALSE)
}

shown <- function(value) {
  if (is.null(value)) return("NULL")
  text <- paste(deparse(value, width.cutoff = 40L, nlines = 1L), collapse = "")
  if (nchar(text) > 40L) paste0(substr(text, 1L, 37L), "...") else text
}

check_whole <- function(value, name, min = -.Machine$integer.max, max = .Machine$integer.max) {
  if (!is.numeric(value) || length(value) != 1L || is.na(value) || !is.finite(value) || value != round(value))
    arg_error(name, "must be a single whole number, not ", shown(value))
  if (value < min || value > max) {
    bound <- if (max == .Machine$integer.max) sprintf("at least %d", min)
             else if (min == -.Machine$integer.max) sprintf("at most %d", max)
             else sprintf("between %d and %d", min, max)
    arg_error(name, "must be ", bound, ", not ", shown(value))
  }
  as.integer(value)
}

check_real <- function(value, name, min = -Inf, max = Inf) {
  if (!is.numeric(value) || length(value) != 1L || is.na(value))
    arg_error(name, "must be a single number, not ", shown(value))
  if (value < min || value > max)
    arg_error(name, "must be between ", format(min), " and ", format(max), ", not ", shown(value))
  as.double(value)
}

check_text <- function(value, name, null_ok = FALSE) {
  if (is.null(value) && null_ok) return(NULL)
  if (!is.character(value) || length(value) != 1L || is.na(value))
    arg_error(name, "must be a single character string, not ", shown(value))
  value
}

check_file <- function(value, name, null_ok = FALSE) {
  value <- check_text(value, name, null_ok)
  if (!is.null(value) && !file.exists(value)) arg_error(name, "names a file that does not exist: ", value)
  value
}

check_choice <- function(value, name, choices, null_ok = FALSE) {
  value <- check_text(value, name, null_ok)
  if (!is.null(value) && !(value %in% choices))
    arg_error(name, "must be one of ", paste(shQuote(choices, "sh"), collapse = ", "), ", not ", shown(value))
  value
}

# A read format, named in either case as the command line takes it.
check_format <- function(value) {
  check_choice(if (is.character(value)) tolower(value) else value, "format", read_formats)
}

check_flag <- function(value, name) {
  if (!is.logical(value) || length(value) != 1L || is.na(value))
    arg_error(name, "must be TRUE or FALSE, not ", shown(value))
  value
}

check_seed <- function(value) if (is.null(value)) NULL else check_whole(value, "seed")

# A directory the run may create or fill: it must not be an existing file.
check_outdir <- function(value, name = "outdir") {
  value <- check_text(value, name)
  if (!nzchar(value)) arg_error(name, "must not be empty")
  if (file.exists(value) && !dir.exists(value)) arg_error(name, "names an existing file, not a directory: ", value)
  value
}

# The engine settings of a run, checked together because some bound others.
# `p` is a named list; gives the list with integers and reals in the types
# the entry point takes.
check_engine_settings <- function(p) {
  p$n_sims <- check_whole(p$n_sims, "n_sims", 1L)
  p$max_gap <- check_whole(p$max_gap, "max_gap", 0L)
  p$min_fdr <- check_real(p$min_fdr, "min_fdr", 0, 1)
  p$max_count <- check_whole(p$max_count, "max_count", 1L)
  p$bin_size <- check_whole(p$bin_size, "bin_size", 1L)
  p$bin_size_m <- check_whole(p$bin_size_m, "bin_size_m", 1L)
  p$extended_region_size <- check_whole(p$extended_region_size, "extended_region_size", 0L)
  p$max_reg_ext <- check_whole(p$max_reg_ext, "max_reg_ext", 0L)
  p$qvalue <- check_real(p$qvalue, "qvalue", 0, Inf)
  p$min_thresh <- check_whole(p$min_thresh, "min_thresh", 1L)
  if (!is.null(p$max_thresh)) p$max_thresh <- check_whole(p$max_thresh, "max_thresh", p$min_thresh)
  # The simulated profile must count covering reads, as the signal track does.
  p$start_score <- check_whole(p$start_score, "start_score", 1L)
  p$stop_score <- check_whole(p$stop_score, "stop_score", max = -1L)
  p
}

# The geometry of the prepared files: fixed by the preparation for a run
# directory, given directly otherwise.
check_geometry <- function(p) {
  p$read_length <- check_whole(p$read_length, "read_length", 1L)
  p$w_size <- check_whole(p$w_size, "w_size", 1L)
  p$w_per_c <- check_whole(p$w_per_c, "w_per_c", 1L)
  if (as.double(p$w_size) * p$w_per_c > .Machine$integer.max)
    arg_error("w_per_c", "times w_size must fit in 32-bit positions (", .Machine$integer.max, "), not ",
              format(as.double(p$w_size) * p$w_per_c, scientific = FALSE))
  p$min_cnum <- check_whole(p$min_cnum, "min_cnum", 1L, engine_slots)
  p$max_cnum <- check_whole(p$max_cnum, "max_cnum", p$min_cnum, engine_slots)
  # Fragments, merging and widened control counts reach past the chromosome's
  # end; positions beyond 32 bits would wrap.
  length <- as.double(p$w_size) * p$w_per_c
  reach <- c(read_length = p$read_length, max_gap = p$max_gap + 1,
             extended_region_size = p$read_length + 2 * p$extended_region_size)
  for (name in names(reach))
    if (length + reach[[name]] > .Machine$integer.max)
      arg_error(name, "makes positions reach beyond ", .Machine$integer.max, " on chromosomes of ",
                format(length, scientific = FALSE), " bases (w_per_c x w_size)")
  p
}

# Names given through `...` must be settings the engine knows.
check_dots_names <- function(dots, known, fun) {
  if (!length(dots)) return(invisible())
  nms <- names(dots)
  if (is.null(nms) || any(!nzchar(nms))) stop(sprintf("%s: every extra argument must be named", fun), call. = FALSE)
  unknown <- setdiff(nms, known)
  if (length(unknown))
    stop(sprintf("%s: unknown argument%s %s", fun, if (length(unknown) > 1L) "s" else "",
                 paste(sprintf("'%s'", unknown), collapse = ", ")), call. = FALSE)
  invisible()
}
