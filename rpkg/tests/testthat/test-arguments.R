# Every setting of brenvik_run is checked before the engine starts; a wrong
# value is an R error that names it, and nothing is written.  (brenvik_call's
# values are judged by the command line: see test-call.R.)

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
