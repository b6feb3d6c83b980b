# Output directories as users and attackers name them: no part of a path may
# reach a shell, no clean-up may reach outside what the run made, and one run
# at a time owns an output directory.
source(file.path(Sys.getenv("BRENVIK_SOURCE", "."), "tests/r/rpkg_helpers.R"))
load_rpkg()

fixture <- tempfile("safety-")
sizes <- write_lines_to(file.path(fixture, "sizes.txt"), "chr1\t50000")
set.seed(1)
bed <- function(starts) sprintf("chr1\t%d\t%d\tr\t0\t%s", starts, starts + 50L, rep_len(c("+", "-"), length(starts)))
chip <- write_lines_to(file.path(fixture, "chip.bed"),
                       bed(sort(c(sample(0:49000, 200), rep(20000:20040, 3)))))
control <- write_lines_to(file.path(fixture, "control.bed"), bed(sort(sample(0:49000, 200))))
call_into <- function(outdir) brenvik_call(chip, control, chrom_sizes = sizes, window_size = 10000,
                                           outdir = outdir, n_sims = 5, seed = 1, verbose = FALSE)

# Each hostile name sits in a parent beside a directory that the name's
# prefix (up to a space or a shell word) would name, holding a user's file.
hostile <- c("results 2", "$(touch pwned-dollar)", "`touch pwned-tick`", "new\nline", "it's \"quoted\"",
             "caf\u00e9 r\u00e9sultats", "a;touch pwned-semicolon")
for (name in hostile) {
  parent <- tempfile("parent-")
  dir.create(file.path(parent, "results"), recursive = TRUE)
  mine <- write_lines_to(file.path(parent, "results", "mine.txt"), "keep")
  old <- setwd(parent)
  outcome <- error_of(call_into(name))
  setwd(old)
  what <- sprintf("outdir %s", deparse1(name))
  check(is.na(outcome), paste(what, "runs:", outcome))
  check(file.exists(mine), paste(what, "leaves the directory beside it alone"))
  check_equal(list.files(parent, pattern = "^pwned"), character(0), paste(what, "runs no command"))
  check(file.exists(file.path(parent, name, "peaks.narrowPeak")), paste(what, "holds the results"))
  check_equal(list.files(file.path(parent, name), pattern = "^[.](partial|brenvik-lock)", all.files = TRUE),
              character(0), paste(what, "keeps no staging or lock"))
}
check_equal(list.files(tempdir(), pattern = "^engine-"), character(0), "the engine's temporary files go")

# A second run into an outdir in use is refused and changes nothing there; a
# lock left by a process that is gone is taken over.
outdir <- tempfile("locked-")
dir.create(file.path(outdir, ".brenvik-lock"), recursive = TRUE)
writeLines(as.character(Sys.getpid()), file.path(outdir, ".brenvik-lock", "pid"))
message <- error_of(call_into(outdir))
check(grepl("is in use by another run", message), paste("a held lock refuses the run:", message))
check(!dir.exists(file.path(outdir, "run")), "a refused run prepares nothing")
gone <- system2(file.path(R.home("bin"), "Rscript"), c("-e", shQuote("cat(Sys.getpid())")), stdout = TRUE)
writeLines(gone, file.path(outdir, ".brenvik-lock", "pid"))
check(is.na(error_of(call_into(outdir))), "a stale lock is taken over")
check(!dir.exists(file.path(outdir, ".brenvik-lock")), "the lock goes with the run")

finish()
