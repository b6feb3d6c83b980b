# Run directories as the preparation writes them: read when they are of this
# version, refused with a reason otherwise; contigs by their names or stems.

test_that("run directories of another kind or version are refused with what they are", {
  refused_rundirs <- list(
    list(c("version\t1", manifest_lines[-1L]), "is a run directory of an earlier brenvik-prep"),
    list(c("brenvik_run_directory\t3", manifest_lines[-1L]),
         "is a run directory of version 3; this package reads version 2"),
    list(c("sample\tcondition"), "is not a prepared run directory: its manifest.tsv does not start with"),
    list(c(manifest_lines[-c(6L, 7L)], "min_cnum\t0", "max_cnum\t0"), "has no contig the engine numbers"))
  for (case in refused_rundirs) {
    dir <- tempfile("rpkg-refused-")
    write_lines_to(file.path(dir, "manifest.tsv"), case[[1]])
    write_lines_to(file.path(dir, "contigs.tsv"), contig_lines)
    expect_error(brenvik_run(dir, verbose = FALSE), case[[2]], fixed = TRUE)
  }
})

test_that("manifest values come unescaped and contigs are found by name or stem", {
  escaped <- tempfile("rpkg-escaped-")
  write_lines_to(file.path(escaped, "manifest.tsv"), c("brenvik_run_directory\t2", "chip\ta\\tb\\nc\\\\d"))
  expect_identical(brenvik:::read_manifest(escaped)[["chip"]], "a\tb\nc\\d")
  contigs <- brenvik:::read_contigs(rundir_fixture()$rundir)
  expect_identical(brenvik:::chromosome_order(c("chrX", "2L", "chr1", "other"), contigs),
                   c("chr1", "2L", "chrX", "other"), label = "contigs in the table's order, others after")
  expect_identical(brenvik:::contig_stems(contigs, c("1", "chr1", "2L", "3R")), c("chr1", "chr1", "contig2", NA))
})
