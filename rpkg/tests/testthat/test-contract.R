# The names the package shares with the command line, held to the
# command's own through `brenvik describe`: a file suffix, lock, layout or
# version changed on one side only fails here.

described <- local({
  values <- brenvik:::key_values(strsplit(processx::run(engine_path("call"), "describe")$stdout, "\n", fixed = TRUE)[[1L]])
  split(unname(values), names(values))
})

test_that("the output directory's names, the version and the choices are the command's", {
  expect_identical(described$version, as.character(utils::packageVersion("brenvik")))
  expect_identical(described$output_lock, lock_name)
  expect_identical(described$output_marker, marker_name)
  expect_identical(described$output_marker_commit, paste(marker_commit, collapse = " "))
  expect_true(startsWith(staging_name, described$staging_prefix))
  expect_match(paste0(described$staging_prefix, "x"), staged_pattern)
  # Every file the package reads is one the command writes.
  expect_true(all(call_file_suffixes %in% described$call_file_suffix),
              label = paste(setdiff(call_file_suffixes, described$call_file_suffix), collapse = ", "))
  expect_identical(described$read_format, read_formats)
  expect_identical(described$genome, genomes)
})

test_that("the run directory's layout is the preparation's", {
  expect_identical(described$run_directory_magic, run_dir_magic)
  expect_identical(as.integer(described$run_directory_version), run_dir_version)
  expect_identical(strsplit(described$run_directory_contig_columns, "\t", fixed = TRUE)[[1L]], contig_columns)
  files <- unlist(rundir_layout[c("manifest", "contigs", "mappability")])
  expect_true(all(files %in% described$run_directory_file))
  folders <- sprintf("%s %s", unlist(rundir_layout[c("chip_dir", "control_dir", "signal_dir")]),
                     unlist(rundir_layout[c("reads_suffix", "reads_suffix", "signal_suffix")]))
  expect_true(all(folders %in% described$run_directory_contig_folder))
})

# The command's settings table: R's arguments, defaults, options and bounds
# are the command's, but for the defaults R chooses for itself.
settings_table <- local({
  text <- processx::run(engine_path("call"), c("describe", "--settings"))$stdout
  utils::read.delim(text = text, colClasses = "character", na.strings = character(0))
})

# R's default of an argument in the table's words; NULL: R leaves it to the command.
r_default <- function(fun, key) {
  if (identical(formals(fun)[[key]], quote(expr = ))) return(NULL) # none: the argument is required
  value <- formals(fun)[[key]]
  if (is.null(value)) return(NULL)
  if (is.call(value)) return("<computed in R>")
  if (isFALSE(value)) return(c("0", "-")) # a switch off, or no tracks
  if (is.numeric(value)) return(format(value, scientific = FALSE, digits = 15L))
  as.character(value)
}

test_that("R's functions take each setting of their command under its key, with its default", {
  own <- list(call = c(outdir = "<computed in R>"), # a fresh temporary directory
              prep = c(fragment_length = "200"), # the engine's pipeline reads one fixed length
              simulate = c(outdir = "<computed in R>"), demo = c(outdir = "<computed in R>"))
  functions <- list(call = brenvik_call, prep = brenvik_prepare, simulate = brenvik_simulate, demo = brenvik_demo)
  for (command in names(functions)) {
    fun <- functions[[command]]
    rows <- settings_table[settings_table$command == command, ]
    if (command == "call") # every setting of the call can be given from R
      expect_true(all(rows$key %in% names(formals(fun))),
                  label = paste(setdiff(rows$key, names(formals(fun))), collapse = ", "))
    for (i in seq_len(nrow(rows))) {
      key <- rows$key[i]
      if (!key %in% names(formals(fun))) next
      default <- r_default(fun, key)
      if (is.null(default)) next
      expected <- if (key %in% names(own[[command]])) own[[command]][[key]] else rows$default[i]
      expect_true(expected %in% default, label = sprintf("%s's %s = %s, the command's %s", command, key,
                                                         paste(default, collapse = "|"), rows$default[i]))
    }
  }
})

test_that("the options R passes and the bounds it checks are the command's", {
  call <- settings_table[settings_table$command == "call", ]
  passed <- c(valued_options, switch_options)
  expect_identical(unname(passed), call$option[match(names(passed), call$key)])
  expect_identical(call$type[match(names(switch_options), call$key)], rep("flag", length(switch_options)))
  prep <- settings_table[settings_table$command == "prep", ]
  for (key in names(prepare_bounds))
    expect_identical(prepare_bounds[[key]], as.integer(unlist(prep[prep$key == key, c("low", "high")])), label = key)
})

test_that("values the command writes escaped come back whole: manifest, table header and settings", {
  dir <- tempfile("rpkg-escapes-")
  dir.create(dir)
  hostile <- file.path(dir, c("chip\tof a\\b\nc.bed", "control\r\\t.bed"))
  write_lines_to(hostile[1], c("chr1\t100\t150\tr\t0\t+", "chr1\t300\t350\tr\t0\t-"))
  write_lines_to(hostile[2], "chr1\t500\t550\tr\t0\t+")
  sizes <- write_lines_to(file.path(dir, "sizes"), "chr1\t10000")
  result <- suppressWarnings(brenvik_call(hostile[1], hostile[2], chrom_sizes = sizes, fragment_length = 50,
                                          window_size = 1000, keep_run = TRUE, outdir = file.path(dir, "out"),
                                          name = "x", verbose = FALSE))
  run <- attr(result, "run")
  expect_identical(c(run$chip, run$control), hostile, label = "the table header's values")
  expect_identical(unname(brenvik:::read_manifest(run$files$run)[c("chip", "control")]), hostile,
                   label = "the manifest's values")
  settings <- file.path(dir, "settings.tsv")
  brenvik:::write_settings(list(rundir = hostile[1], qvalue = 1), settings)
  expect_identical(brenvik:::read_settings(settings), list(rundir = hostile[1], qvalue = "1"))
})
