\name{brenvik_read_results}
\alias{brenvik_read_results}
\alias{print.brenvik_result}
\title{Read a finished result back}
\description{
Reads the result that \code{\link{brenvik_call}} or \code{\link{brenvik_run}}
left in a directory, with the settings of that run.
}
\usage{
brenvik_read_results(outdir, name = NULL)
\method{print}{brenvik_result}(x, ...)
}
\arguments{
  \item{outdir}{the run's output directory.}
  \item{name}{the name of a call in \code{outdir}; needed only when it holds
    several. Without a call there, the engine's report of
    \code{\link{brenvik_run}} is read.}
  \item{x}{a result.}
  \item{\dots}{passed to \code{print} for the table.}
}
\value{A \code{brenvik_result} data frame as described in
  \code{\link{brenvik_call}}; settings are numbers where they read as numbers.}
\examples{
sim <- brenvik_simulate(file.path(tempdir(), "read-example"))
out <- file.path(tempdir(), "read-example-result")
brenvik_call(sim$chip, sim$control, chrom_sizes = sim$chrom_sizes,
             outdir = out, verbose = FALSE)
again <- brenvik_read_results(out)
again
}
