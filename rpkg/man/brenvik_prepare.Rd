\name{brenvik_prepare}
\alias{brenvik_prepare}
\title{Prepare reads for the engine}
\description{
Turns ChIP and control reads into a run directory of the engine's input
files: per chromosome the ChIP and control reads and the ChIP's signal
track, and a mappability file. The directory is complete only when its
\code{manifest.tsv} exists; a failed preparation leaves none.
}
\usage{
brenvik_prepare(chip, control, outdir, genome = NULL, chrom_sizes = NULL,
                fragment_length = 200, window_size = 100000, mappable = NULL,
                blacklist = NULL, min_mapq = 0, format = "auto", verbose = TRUE)
}
\arguments{
  \item{chip, control, genome, chrom_sizes, window_size, mappable, blacklist,
    min_mapq, format, verbose}{as in \code{\link{brenvik_call}};
    \code{format = "bampe"} takes one fragment per proper pair.}
  \item{fragment_length}{the length each read is extended to; \code{NULL}
    estimates it from the reads, as \code{brenvik_call} does (the pairs'
    median for paired-end reads, else the strands' cross-correlation).}
  \item{outdir}{the run directory to write; an existing one is replaced only
    when the preparation succeeds.}
}
\value{The normalized path of the run directory.}
\seealso{\code{\link{brenvik_run}}}
\examples{
sim <- brenvik_simulate(file.path(tempdir(), "prepare-example"))
rundir <- brenvik_prepare(sim$chip, sim$control, file.path(tempdir(), "prepared"),
                          genome = NULL, chrom_sizes = sim$chrom_sizes, verbose = FALSE)
list.files(rundir)
}
