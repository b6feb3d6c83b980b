# Runs onto a full disk, with a full temporary directory and into a read-only
# one, on a small tmpfs mounted here (skipped when it cannot be: it needs
# root).  A write that fails is an error naming the file, never a result with
# a cut file; a read-only output directory is named as such.

disk <- tempfile("disk-")
dir.create(disk)
mount <- function(...) processx::run("mount", c(...), error_on_status = FALSE, stderr_to_stdout = TRUE)$status == 0L
mounted <- mount("-t", "tmpfs", "-o", "size=4m", "tmpfs", disk)
resize <- function(kb, mode = "rw") {
  unlink(list.files(disk, all.files = TRUE, no.. = TRUE, full.names = TRUE), recursive = TRUE)
  mount("-o", sprintf("remount,%s,size=%dk", mode, kb), disk)
}

fixture <- tempfile("full-disk-")
sim <- file.path(fixture, "sim")
simulated <- processx::run(engine_path("call"), c("simulate", "--outdir", sim, "--seed", "3"))
rundir <- brenvik_prepare(file.path(sim, "chip.bed.gz"), file.path(sim, "control.bed.gz"), file.path(fixture, "run"),
                          chrom_sizes = file.path(sim, "genome.chrom.sizes"), verbose = FALSE)
engine_run <- function(outdir, rundir) brenvik_run(rundir, outdir = outdir, n_sims = 10, seed = 1, verbose = FALSE)
roomy <- engine_run(file.path(fixture, "roomy"), rundir)

test_that("brenvik_run onto a disk too small fails naming the file it could not write, and leaves no result", {
  skip_if_not(mounted, "cannot mount a tmpfs (needs root)")
  outdir <- file.path(disk, "out")
  failed <- character(0)
  for (kb in seq(4L, 400L, by = 4L)) {
    expect_true(resize(kb), label = sprintf("resizing the tmpfs to %d kB", kb))
    message <- error_of(result <- engine_run(outdir, rundir))
    if (is.na(message)) {
      expect_identical(unclass(result)[names(result)], unclass(roomy)[names(roomy)],
                       label = sprintf("the result on %d kB", kb))
      break
    }
    what <- sprintf("the error on %d kB", kb)
    expect_match(message, paste0("(cannot write|Error writing file) ", outdir, "/"), label = what)
    expect_identical(intersect(list.files(outdir, all.files = TRUE), result_files), character(0),
                     label = sprintf("results left on %d kB", kb))
    failed <- c(failed, message)
  }
  expect_true(is.na(message), label = "a run succeeded on the largest disk")
  # The run's every write was tried on a full disk: the job, the engine's
  # three files and the settings.
  for (file in c("engine-job.rds", result_files[c("regions", "report", "log", "settings")]))
    expect_true(any(grepl(file, failed, fixed = TRUE)), label = paste("a failure while writing", file))
})

test_that("brenvik_call onto a disk that fills while the tracks are written says the disk is full", {
  skip_if_not(mounted, "cannot mount a tmpfs (needs root)")
  call <- function(outdir, ...) brenvik_call(file.path(sim, "chip.bed.gz"), file.path(sim, "control.bed.gz"),
                                             chrom_sizes = file.path(sim, "genome.chrom.sizes"), outdir = outdir,
                                             tracks = TRUE, verbose = FALSE, ...)
  # The most the call holds at once: its files and the run directory beside them until the end,
  # which holds the reads and their signal tracks only when kept.
  kept <- file.path(fixture, "kept")
  suppressWarnings(call(kept, keep_run = TRUE))
  held <- list.files(kept, recursive = TRUE, full.names = TRUE)
  needs <- sum(file.size(held[!grepl("_run/(signal|chip|control)/", held)])) %/% 1024
  outdir <- file.path(disk, "out")
  for (short in c(8, 64, 512, 1024)) { # the tracks are the call's last writes
    kb <- 4L * ((needs - short) %/% 4L)
    expect_true(resize(kb), label = sprintf("resizing the tmpfs to %d kB", kb))
    message <- error_of(suppressWarnings(call(outdir)))
    what <- sprintf("the error on %d kB", kb)
    expect_match(message, paste0("^track ", outdir, "/.*_(chip|control)\\.bw: cannot be written: No space left on device$"),
                 label = what)
    expect_identical(setdiff(list.files(outdir, all.files = TRUE, no.. = TRUE), ".brenvik"), character(0),
                     label = sprintf("left on %d kB", kb))
  }
})

test_that("brenvik_call out of room leaves an earlier call of its name whole and readable", {
  skip_if_not(mounted, "cannot mount a tmpfs (needs root)")
  expect_true(resize(16384L))
  outdir <- file.path(disk, "out")
  call <- function() brenvik_call(file.path(sim, "chip.bed.gz"), file.path(sim, "control.bed.gz"),
                                  chrom_sizes = file.path(sim, "genome.chrom.sizes"), outdir = outdir, verbose = FALSE)
  earlier <- suppressWarnings(call())
  files <- list.files(outdir, all.files = TRUE, no.. = TRUE)
  bytes <- lapply(file.path(outdir, files), function(f) readBin(f, "raw", file.size(f)))
  used <- as.integer(strsplit(processx::run("du", c("-sk", disk))$stdout, "\t")[[1L]][1L])
  expect_true(mount("-o", sprintf("remount,size=%dk", used + 64L), disk), label = "shrinking the tmpfs")
  expect_match(error_of(suppressWarnings(call())), "No space left on device", label = "the error")
  expect_identical(list.files(outdir, all.files = TRUE, no.. = TRUE), files, label = "files left in outdir")
  expect_identical(lapply(file.path(outdir, files), function(f) readBin(f, "raw", file.size(f))), bytes,
                   label = "the earlier files' bytes")
  regions <- function(result) as.data.frame(result)[, c("chr", "start", "end", "neg_log10_q")]
  expect_identical(regions(brenvik_read_results(outdir, name = "brenvik")), regions(earlier))
})

test_that("a full temporary directory keeps the engine's error; a read-only outdir is named", {
  skip_if_not(mounted, "cannot mount a tmpfs (needs root)")
  expect_true(resize(4L))
  writeBin(raw(4096L), file.path(disk, "filler"))
  broken <- file.path(fixture, "broken")
  dir.create(broken)
  file.copy(list.files(rundir, full.names = TRUE), broken, recursive = TRUE)
  unlink(file.path(broken, "chip", "chr1.txt"))
  session_tmp <- Sys.getenv("TMPDIR")
  Sys.setenv(TMPDIR = disk)
  message <- error_of(engine_run(file.path(fixture, "full-tmp"), broken))
  Sys.setenv(TMPDIR = session_tmp)
  expect_identical(message, sprintf("the engine failed: Error opening file %s. Program exiting.",
                                    file.path(normalizePath(broken), "chip", "chr1.txt")))

  expect_true(resize(64L))
  dir.create(file.path(disk, "existing"))
  expect_true(mount("-o", "remount,ro", disk))
  for (outdir in file.path(disk, c("existing", "new"))) {
    message <- error_of(engine_run(outdir, rundir))
    expect_match(message, paste0("^cannot (write into|create) outdir ", outdir), label = paste("brenvik_run into", outdir))
    message <- error_of(brenvik_call(file.path(sim, "chip.bed.gz"), file.path(sim, "control.bed.gz"),
                                     chrom_sizes = file.path(sim, "genome.chrom.sizes"), outdir = outdir,
                                     verbose = FALSE))
    expect_match(message, paste0("^cannot (write into|create) 'outdir' ", outdir, ": Read-only file system"),
                 label = paste("brenvik_call into", outdir))
  }
})

if (mounted) processx::run("umount", c("-l", disk), error_on_status = FALSE)
