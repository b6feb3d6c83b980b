\name{brenvik_simulate}
\alias{brenvik_simulate}
\title{Synthetic ChIP-seq data with planted enriched regions}
\description{
Writes a small synthetic genome's ChIP and control reads with enriched
regions planted at known positions, for trying the package and testing it.
}
\usage{brenvik_simulate(outdir = tempfile("brenvik-sim-"), seed = 1)}
\arguments{
  \item{outdir}{directory to write.}
  \item{seed}{a whole number; the same seed gives the same data.}
}
\value{A list of paths: \code{chip}, \code{control} (gzipped BED),
  \code{truth} (BED of the planted regions), \code{chrom_sizes}.}
\examples{
sim <- brenvik_simulate(file.path(tempdir(), "simulate-example"))
readLines(sim$chrom_sizes)
}
