\name{write_narrowpeak}
\alias{write_narrowpeak}
\alias{write_bed}
\title{Write a result as narrowPeak or BED}
\description{
Writes one line per region in the result's order (most significant first),
with 0-based start and exclusive end.
}
\usage{
write_narrowpeak(result, file)
write_bed(result, file)
}
\arguments{
  \item{result}{a result of \code{\link{brenvik_call}}, \code{\link{brenvik_run}}
    or \code{\link{brenvik_read_results}}.}
  \item{file}{path to write.}
}
\details{
narrowPeak (ENCODE): chromosome, start, end, name \code{peak_<rank>}, score,
strand \code{.}, signal value (the enrichment; -1 where it is not finite),
-log10 p, -log10 q, and the summit's offset from the start (-1 where it is
unknown). A p- or
q-value that underflowed in the engine is written with -log10 = 4951, the
bound of the engine's extended precision; q-values above 1 count as 1.
The score is 10 per decade of p-value, at most 1000. BED has the first six
of these columns.
}
\value{The file path, invisibly.}
\examples{
sim <- brenvik_simulate(file.path(tempdir(), "export-example"))
peaks <- brenvik_call(sim$chip, sim$control, genome = NULL,
                      chrom_sizes = sim$chrom_sizes, seed = 1, verbose = FALSE)
file <- tempfile(fileext = ".narrowPeak")
write_narrowpeak(peaks, file)
readLines(file, n = 3)
}
