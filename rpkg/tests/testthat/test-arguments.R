# Every argument is checked before preparation or the engine starts; a wrong
# value is an R error that names it, and nothing is written.

test_that("brenvik_call refuses every wrong argument before any work", {
  f <- rundir_fixture()
  call_cases <- list(
    list(list(chip = file.path(f$dir, "absent.bed")), "'chip' names a file that does not exist"),
    list(list(control = 3), "'control' must be a single character string, not 3"),
    list(list(genome = "hg18"), "'genome' must be one of 'hg19', 'hg38', 'mm10', 'mm39', not \"hg18\""),
    list(list(chrom_sizes = file.path(f$dir, "absent.sizes")), "'chrom_sizes' names a file that does not exist"),
    list(list(fragment_length = 0), "'fragment_length' must be at least 1, not 0"),
    list(list(window_size = 1.5), "'window_size' must be a single whole number, not 1.5"),
    list(list(min_mapq = 300), "'min_mapq' must be between 0 and 255, not 300"),
    list(list(format = "vcf"), "'format' must be one of"),
    list(list(qvalue = -0.1), "'qvalue' must be between 0 and Inf, not -0.1"),
    list(list(qvalue = NA), "'qvalue' must be a single number, not NA"),
    list(list(n_sims = 0), "'n_sims' must be at least 1, not 0"),
    list(list(min_fdr = 1.5), "'min_fdr' must be between 0 and 1, not 1.5"),
    list(list(min_thresh = 5, max_thresh = 4), "'max_thresh' must be at least 5, not 4"),
    list(list(max_count = c(1, 2)), "'max_count' must be a single whole number, not c(1, 2)"),
    list(list(stop_score = 1), "'stop_score' must be at most -1, not 1"),
    list(list(max_cnum = 26), "'max_cnum' must be between 1 and 25, not 26"),
    list(list(min_cnum = 5, max_cnum = 4), "'max_cnum' must be between 5 and 25, not 4"),
    list(list(seed = "a"), "'seed' must be a single whole number, not \"a\""),
    list(list(verbose = NA), "'verbose' must be TRUE or FALSE, not NA"),
    list(list(bogus = 1), "brenvik_call: unknown argument 'bogus'"),
    list(list(read_length = 100), "brenvik_call: unknown argument 'read_length'"),
    list(list(outdir = f$reads), "'outdir' names an existing file, not a directory"))
  for (case in call_cases) {
    outdir <- tempfile("rpkg-call-")
    args <- utils::modifyList(list(chip = f$reads, control = f$reads, outdir = outdir, verbose = FALSE), case[[1]])
    expect_error_starting(do.call(brenvik_call, args), case[[2]])
    expect_false(dir.exists(outdir), label = paste("an outdir written for", case[[2]]))
  }
})

test_that("a failed preparation sends the waiting engine process away and leaves no staging", {
  # Waiting for a job that never comes would hang here.
  f <- rundir_fixture()
  outdir <- tempfile("rpkg-call-")
  unplaced <- write_lines_to(file.path(f$dir, "unplaced.bed"), "chrUn\t100\t150\tr1\t0\t+")
  expect_error_starting(brenvik_call(unplaced, unplaced, outdir = outdir, verbose = FALSE), "read preparation failed")
  expect_identical(list.files(outdir, pattern = "^[.]partial", all.files = TRUE), character(0))
})

test_that("brenvik_run refuses settings that are missing, out of range or fixed by the run directory", {
  f <- rundir_fixture()
  direct <- list(read_length = 50, w_size = 1000, w_per_c = 3, min_cnum = 1, max_cnum = 1,
                 eland_prefix = "s_", eland_suffix = ".txt", input_prefix = "c_", input_suffix = ".txt",
                 sgr_prefix = "g_", sgr_suffix = ".sgr", map_filename = "map.txt")
  run_cases <- list(
    list(list(), "'outdir' is required when no rundir is given"),
    list(list(rundir = file.path(f$dir, "absent")), "'rundir' names a directory that does not exist"),
    list(list(rundir = f$dir), sprintf("'%s' is not a prepared run directory", f$dir)),
    list(list(outdir = "out", read_length = 50), "'w_size' is required when no rundir is given"),
    list(c(list(outdir = "out"), direct[names(direct) != "map_filename"]),
         "'map_filename' is required when no rundir is given"),
    list(c(list(outdir = "out"), utils::modifyList(direct, list(w_size = 100000, w_per_c = 30000))),
         "'w_per_c' times w_size must fit in 32-bit positions (2147483647), not 3000000000"),
    list(c(list(outdir = "out", max_gap = 100000), utils::modifyList(direct, list(w_size = 100000, w_per_c = 21474))),
         "'max_gap' makes positions reach beyond 2147483647 on chromosomes of 2147400000 bases"),
    list(c(list(outdir = "out"), utils::modifyList(direct, list(min_cnum = 5, max_cnum = 4))),
         "'max_cnum' must be between 5 and 25, not 4"),
    list(list(rundir = f$rundir, w_size = 500), "'w_size' is fixed by the run directory (1000)"),
    list(list(rundir = f$rundir, max_cnum = 7), "'max_cnum' must be between 1 and 3, not 7"),
    list(list(rundir = f$rundir, bin_size = 0), "'bin_size' must be at least 1, not 0"))
  for (case in run_cases)
    expect_error_starting(do.call(brenvik_run, c(case[[1]], list(verbose = FALSE))), case[[2]])
  expect_false(dir.exists(file.path(f$rundir, "results")))
  expect_false(dir.exists("out"))
})
