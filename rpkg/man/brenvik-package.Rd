\name{brenvik-package}
\alias{brenvik-package}
\alias{brenvik}
\docType{package}
\title{Brenvik: ChIP-seq peak calling with a simulated background}
\description{
Finds the regions of a genome enriched in a ChIP sample over its control.
Reads (BAM, SAM, CRAM or BED) are prepared into a run directory; in every
window of the genome the signal threshold is chosen against a Monte Carlo
background of randomly placed reads. \code{\link{brenvik_call}} scores every
region above it with a one-sided Poisson test of its ChIP fragments against
the control's local depth and reports those whose Benjamini-Hochberg q-value
is within the false discovery rate; the engine's own entry
(\code{\link{brenvik_run}}) scores them with its binomial test against the
scaled control instead. The engine is native code compiled when the package is
installed; it runs in a child process, so an engine error is an R error and
the session goes on.
}
\section{Main functions}{
\itemize{
  \item \code{\link{brenvik_call}}: the whole job from read files to the
    peaks at a false discovery rate, through the command line
    \code{brenvik call}, which writes the narrowPeak, summits and table files.
  \item \code{\link{brenvik_granges}} (and \code{as(result, "GRanges")}): the
    peaks as Bioconductor ranges.
  \item \code{\link{brenvik_read_results}}: a finished result read back from
    its directory.
  \item \code{\link{brenvik_prepare}} and \code{\link{brenvik_run}}: the
    preparation, and the engine's own entry with every engine setting.
  \item \code{\link[=plot.brenvik_result]{plot}},
    \code{\link{brenvik_report}} and \code{\link{brenvik_plot_region}}: a
    genome-wide summary (regions per chromosome, p-values, widths, the
    strands' cross-correlation, calls against the FDR cut-off), the same
    pictures as PNG files beside the results, and the ChIP and control
    coverage of one region.
  \item \code{\link{brenvik_simulate}} and \code{\link{brenvik_demo}}: a small
    simulated data set with planted regions, and the whole analysis on it.
  \item \code{\link{brenvik_available}}: whether the native parts are there.
}
}
\section{Walk-through}{
The vignette goes through a whole analysis, from the demo data to peak files
and the choice of a cut-off: \code{vignette("brenvik", package = "brenvik")}.
}
\examples{
demo <- brenvik_demo(file.path(tempdir(), "package-example"), plot = FALSE, verbose = FALSE)
demo$recall
}
\keyword{package}
