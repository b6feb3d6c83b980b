# What the command line says reaches an R user in R's terms, and R offers the
# choices the command line takes.

test_that("options in the command's messages become the R arguments of the same name", {
  arguments <- c("chip", "fdr", "chrom_sizes", "genome", "fragment_length", "outdir")
  cases <- c(
    "--fdr must be a number above 0 and at most 1, not '0'" = "'fdr' must be a number above 0 and at most 1, not '0'",
    "BED input carries no contig lengths: give --genome or --chrom-sizes" =
      "BED input carries no contig lengths: give 'genome' or 'chrom_sizes'",
    "unknown genome 'x' (built in: hg19; or give --chrom-sizes FILE)" =
      "unknown genome 'x' (built in: hg19; or give 'chrom_sizes')",
    "-t/--chip FILE is required" = "'chip' is required",
    "--outdir /a/--fdr is not a directory" = "'outdir' /a/'fdr' is not a directory",
    "fewer than 1000 reads on a strand; give --fragment-length" = "fewer than 1000 reads on a strand; give 'fragment_length'",
    "unknown option '--bogus' (see brenvik call --help)" = "unknown option '--bogus' (see brenvik call --help)",
    "no option here" = "no option here")
  expect_identical(brenvik:::in_r_terms(names(cases), arguments), unname(cases))
})

test_that("the read formats R offers are the ones both commands take", {
  choices <- function(command) {
    help <- system2(brenvik:::engine_path("call"), c(command, "--help"), stdout = TRUE, stderr = TRUE)
    listed <- sub(".*--format F +([a-z, ]+ or [a-z]+).*", "\\1", grep("--format F", help, value = TRUE))
    strsplit(sub(" or ", ", ", listed), ", ", fixed = TRUE)[[1L]]
  }
  expect_identical(choices("call"), brenvik:::read_formats)
  expect_identical(choices("prep"), brenvik:::read_formats)
})

# Three proper pairs of 180, 190 and 230 bp on a 5 kb contig (and one read
# unpaired), as SAM text.
pairs_sam <- function(path) {
  pair <- function(i, at, length) {
    mate <- at + length - 36L
    c(sprintf("p%d\t99\tchr1\t%d\t60\t36M\t=\t%d\t%d\t*\t*", i, at, mate, length),
      sprintf("p%d\t147\tchr1\t%d\t60\t36M\t=\t%d\t%d\t*\t*", i, mate, at, -length))
  }
  writeLines(c("@SQ\tSN:chr1\tLN:5000", pair(1L, 1001L, 180L), pair(2L, 2001L, 190L), pair(3L, 3001L, 230L)), path)
  path
}

test_that("brenvik_prepare takes paired-end alignments and estimates the fragment length when asked", {
  dir <- tempfile("prepare-pairs-")
  dir.create(dir)
  chip <- pairs_sam(file.path(dir, "chip.sam"))
  for (format in c("bampe", "BAMPE")) {
    rundir <- brenvik_prepare(chip, chip, file.path(dir, format), format = format, fragment_length = NULL,
                              verbose = FALSE)
    manifest <- brenvik:::read_manifest(rundir)
    expect_identical(unname(manifest["fragment_length"]), "190", label = "the pairs' median, not the default")
  }
  expect_identical(unname(brenvik:::read_manifest(
    brenvik_prepare(chip, chip, file.path(dir, "given"), format = "bampe", verbose = FALSE))["fragment_length"]),
    "200", label = "the default length, as before")
  expect_error_starting(brenvik_prepare(chip, chip, file.path(dir, "bad"), format = "vcf", verbose = FALSE),
                        "'format' must be one of 'auto', 'bam', 'bampe', 'sam', 'cram', 'bed', not \"vcf\"")
  bed <- write_lines_to(file.path(dir, "reads.bed"), "chr1\t100\t136\tr\t0\t+")
  expect_error(brenvik_prepare(bed, bed, file.path(dir, "bad"), verbose = FALSE),
               "give 'genome' or 'chrom_sizes'", fixed = TRUE)
})
