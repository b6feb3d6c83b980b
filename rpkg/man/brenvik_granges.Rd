\name{brenvik_granges}
\alias{brenvik_granges}
\alias{coerce,brenvik_result,GRanges-method}
\title{A result as genomic ranges}
\description{
Turns a result of \code{\link{brenvik_call}}, \code{\link{brenvik_run}} or
\code{\link{brenvik_read_results}} into a \code{GRanges} object of the
Bioconductor package GenomicRanges; \code{as(result, "GRanges")} does the
same.
}
\usage{
brenvik_granges(result)
}
\arguments{
  \item{result}{a result of brenvik.}
}
\details{
The result's 0-based half-open positions become 1-based closed ranges, as
Bioconductor counts them; the summit too becomes 1-based. The seqinfo holds
every contig of the genome with its length, and the genome's name when it was
given by name. GenomicRanges is only suggested: without it the call stops
and says how to install it.
}
\value{A \code{GRanges} with one range per region and the other columns as
  metadata.}
\examples{
if (requireNamespace("GenomicRanges", quietly = TRUE)) {
  sim <- brenvik_simulate(file.path(tempdir(), "granges-example"))
  peaks <- brenvik_call(sim$chip, sim$control, chrom_sizes = sim$chrom_sizes,
                        outdir = file.path(tempdir(), "granges-example-out"),
                        verbose = FALSE)
  brenvik_granges(peaks)
}
}
