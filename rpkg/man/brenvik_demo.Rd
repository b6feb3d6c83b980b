\name{brenvik_demo}
\alias{brenvik_demo}
\title{The built-in demo}
\description{
Simulates a small genome with planted enriched regions, calls peaks on it
with \code{\link{brenvik_call}}, prints the number of peaks with recall and
precision against the planted regions, and writes a summary plot and a plot
of the top region.
}
\usage{
brenvik_demo(outdir = file.path(tempdir(), "brenvik-demo"), seed = 1,
             plot = TRUE, verbose = TRUE, ...)
}
\arguments{
  \item{outdir}{directory for the data, the results and the plots.}
  \item{seed}{seed of the simulation and of the engine.}
  \item{plot}{write \code{summary.png} and \code{top_region.png}.}
  \item{verbose}{print progress and the summary.}
  \item{\dots}{further arguments to \code{\link{brenvik_call}}.}
}
\details{
Recall is the fraction of planted regions that a called peak overlaps;
precision the fraction of called peaks that overlap a planted region.
}
\value{Invisibly, a list with \code{recall}, \code{precision}, the counts
  behind them, the \code{result}, the \code{truth} and the \code{plots}
  written.}
\examples{
demo <- brenvik_demo(file.path(tempdir(), "demo-example"), plot = FALSE)
c(demo$recall, demo$precision)
}
