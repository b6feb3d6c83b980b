# The names the package shares with the command line, held to the
# command's own through `brenvik describe`: a file suffix, lock, layout or
# version changed on one side only fails here.

described <- local({
  lines <- processx::run(engine_path("call"), "describe")$stdout
  fields <- strsplit(strsplit(lines, "\n", fixed = TRUE)[[1L]], "\t", fixed = TRUE)
  values <- vapply(fields, function(f) gsub("\\t", "\t", f[2L], fixed = TRUE), "")
  split(values, vapply(fields, `[`, "", 1L))
})

test_that("the output directory's names, the version and the choices are the command's", {
  expect_identical(described$version, as.character(utils::packageVersion("brenvik")))
  expect_identical(described$output_lock, lock_name)
  expect_identical(described$output_marker, marker_name)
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
