# Results as Bioconductor ranges: 1-based closed coordinates, the genome's
# contig lengths and name in the seqinfo, every other column as metadata.

check_result <- function(result) {
  if (!is.data.frame(result) || !all(c("chr", "start", "end", "neg_log10_p") %in% names(result)))
    arg_error("result", "must be a result of brenvik_call, brenvik_run or brenvik_read_results")
  result
}

brenvik_granges <- function(result) {
  result <- check_result(result)
  if (!requireNamespace("GenomicRanges", quietly = TRUE))
    stop("brenvik_granges needs the Bioconductor package GenomicRanges: install it ",
         "(Debian: r-bioc-genomicranges; or BiocManager::install(\"GenomicRanges\"))", call. = FALSE)
  contigs <- attr(result, "run")$contigs
  names <- if (is.null(contigs)) unique(result$chr) else contigs$name
  info <- GenomeInfoDb::Seqinfo(names, seqlengths = if (is.null(contigs)) NA else contigs$length,
                                genome = result_genome(result))
  metadata <- as.data.frame(result)[setdiff(names(result), c("chr", "start", "end"))]
  if ("summit" %in% names(metadata)) metadata$summit <- metadata$summit + 1L # 1-based, as the ranges
  ranges <- GenomicRanges::GRanges(factor(result$chr, levels = names),
                                   IRanges::IRanges(start = result$start + 1L, end = result$end), seqinfo = info)
  S4Vectors::mcols(ranges) <- metadata
  ranges
}

result_genome <- function(result) {
  genome <- attr(result, "run")$genome
  if (is.null(genome) || !is.character(genome) || !nzchar(genome) || genome == "-") NA_character_ else genome
}

methods::setOldClass(c("brenvik_result", "data.frame"))
suppressMessages(methods::setAs("brenvik_result", "GRanges", function(from) brenvik_granges(from)))
