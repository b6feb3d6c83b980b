\name{brenvik_plot_region}
\alias{brenvik_plot_region}
\alias{plot.brenvik_result}
\title{Plots of a result}
\description{
\code{plot} draws a genome-wide summary, two pictures a row, each titled
with the sample's name: regions per contig, the histogram of their p-values
(as -log10 p) with the weakest region called at the run's FDR marked, and of
their widths with the median marked; for a result of \code{\link{brenvik_call}}
also the cross-correlation of the strands over the shift between them with
the fragment length marked (when it was estimated from the reads), and the
number of calls at FDR cut-offs from 0.00001 to 1 with the call's own
cut-off marked. \code{\link{brenvik_report}} writes each as a PNG file.
\code{brenvik_plot_region} draws over
one region what was scored there, with the result's regions under it and
their summits marked, and a legend for each mark: for a call, its own
coverage tracks (\code{tracks = TRUE} or \code{"bedgraph"}), the counted
ChIP fragments and the ChIP the control led the scoring to expect; for a
result of \code{\link{brenvik_run}}, the run directory's ChIP signal and its
control's fragments scaled to the ChIP's read count.
}
\usage{
\method{plot}{brenvik_result}(x, which = NULL, ...)
brenvik_plot_region(result, chr = NULL, start = NULL, end = NULL,
                    rundir = NULL, flank = 2000, ...)
}
\arguments{
  \item{x, result}{a result of \code{\link{brenvik_call}} or
    \code{\link{brenvik_run}}.}
  \item{which}{the pictures to draw, among \code{"chromosomes"},
    \code{"p_values"}, \code{"widths"}, \code{"cross_correlation"},
    \code{"fdr"}, \code{"fragment_sizes"} (paired reads) and \code{"idr"} (a call of
    replicates: the two replicates' ranks coloured by IDR); \code{NULL} for every one the result has the data for.
    Naming one it lacks the data for is an error.}
  \item{chr, start, end}{the region to draw (0-based start, exclusive end);
    by default the most significant region with \code{flank} bases on each
    side.}
  \item{rundir}{a prepared run directory to draw the coverage from instead
    of the call's tracks; by default, for a result of \code{\link{brenvik_run}},
    the one it was computed from.}
  \item{flank}{bases drawn on each side of the default region.}
  \item{\dots}{graphical parameters.}
}
\value{\code{plot} returns \code{x}, \code{brenvik_plot_region} the regions
  drawn, invisibly, with what was drawn (coverage steps, the control's
  scale for a run directory, summits, legend) as attribute \code{"drawn"}.}
\examples{
sim <- brenvik_simulate(file.path(tempdir(), "plot-example"))
peaks <- brenvik_call(sim$chip, sim$control, chrom_sizes = sim$chrom_sizes,
                      outdir = file.path(tempdir(), "plot-example-out"),
                      tracks = "bedgraph", verbose = FALSE)
plot(peaks)
if (nrow(peaks)) brenvik_plot_region(peaks)
}
