# The geometry brenvik_run lets through is the one the engine's own
# configuration check lets through: each bound of that check, on both sides,
# asked of R's check and of the engine itself, run on no chromosome so that a
# geometry let through only writes headers.

int_max <- .Machine$integer.max

geometry <- function(...) {
  p <- list(n_sims = 10L, min_fdr = 0.1, max_gap = 10L, max_count = 3L, bin_size = 500L, bin_size_m = 100L,
            extended_region_size = 50L, max_reg_ext = 50L, qvalue = Inf, min_thresh = 1L, max_thresh = 1L,
            start_score = 1L, stop_score = -1L, read_length = 100L, w_size = 1000L, w_per_c = 5L, min_cnum = 1L,
            max_cnum = 1L)
  utils::modifyList(p, list(...))
}

refused_by_r <- function(p) inherits(tryCatch(brenvik:::check_geometry(p), error = identity), "error")

refused_by_engine <- function(p) {
  dir <- tempfile("rpkg-geometry-")
  dir.create(dir)
  file.create(file.path(dir, "map.txt"))
  p <- utils::modifyList(p, list(min_cnum = 1L, max_cnum = 0L, eland_prefix = file.path(dir, "s_"),
                                 eland_suffix = ".txt", input_prefix = file.path(dir, "c_"), input_suffix = ".txt",
                                 sgr_prefix = file.path(dir, "g_"), sgr_suffix = ".sgr",
                                 map_filename = file.path(dir, "map.txt")))
  out <- file.path(dir, c("regions.txt", "report.txt", "engine.log"))
  job <- list(core = engine_path("core"), main = engine_path("main"), seed = 1L, memory_file = file.path(dir, "memory"),
              args = brenvik:::entry_arguments(p, out[1], out[2], out[3]))
  saveRDS(job, file.path(dir, "job.rds"))
  child <- processx::run(file.path(R.home("bin"), "Rscript"),
                         c("--vanilla", system.file("scripts", "run_engine.R", package = "brenvik"),
                           file.path(dir, "job.rds")), error_on_status = FALSE)
  if (child$status != 0L) expect_match(child$stderr, "Invalid parameter", label = "the engine's refusal")
  child$status != 0L
}

test_that("R's geometry check refuses exactly what the engine's refuses, at each bound", {
  length <- 5000 # w_size 1000 x w_per_c 5
  bounds <- list(
    list(w_size = 0L), list(w_size = 1L),
    list(read_length = 0L), list(read_length = 1L),
    list(w_per_c = (int_max - 100L) %/% 1000L), list(w_per_c = int_max %/% 1000L + 1L),
    # fragments, merging and widened control counts reach past the chromosome's end
    list(read_length = as.integer(int_max - length), extended_region_size = 0L),
    list(read_length = as.integer(int_max - length + 1), extended_region_size = 0L),
    list(max_gap = as.integer(int_max - length - 1)), list(max_gap = as.integer(int_max - length)),
    list(extended_region_size = as.integer((int_max - length - 100) %/% 2)),
    list(extended_region_size = as.integer((int_max - length - 100) %/% 2 + 1)))
  for (bound in bounds) {
    p <- do.call(geometry, bound)
    expect_identical(refused_by_r(p), refused_by_engine(p), label = paste(names(bound), unlist(bound), collapse = ", "))
  }
})
