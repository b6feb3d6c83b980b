\name{brenvik_report}
\alias{brenvik_report}
\title{Pictures of a call as PNG files}
\description{
Writes the pictures of a finished call into its output directory, one PNG
file each, named after the call: regions per chromosome
(\code{NAME_chromosomes.png}), their p-values (\code{NAME_p_values.png}),
their widths (\code{NAME_widths.png}), the cross-correlation of the strands
with the fragment length marked (\code{NAME_cross_correlation.png}) and the
number of calls against the FDR cut-off with the call's own cut-off marked
(\code{NAME_fdr.png}), and for paired reads the fragments' sizes, where
ATAC's nucleosomal ladder shows (\code{NAME_fragment_sizes.png}). Pictures whose data the result lacks are left out:
the first three when no region was reported, the cross-correlation when the
fragment length was given rather than estimated. These are the pictures
\code{plot} draws side by side.
}
\usage{
brenvik_report(outdir, name = NULL)
}
\arguments{
  \item{outdir}{the output directory of \code{\link{brenvik_call}} (or of
    \code{brenvik call} on the command line); the files are written there.}
  \item{name}{the name of the call in \code{outdir}; needed only when it
    holds several.}
}
\value{A character vector of the paths written, named by picture
  (\code{"chromosomes"}, \code{"p_values"}, \code{"widths"},
  \code{"cross_correlation"}, \code{"fdr"}, \code{"fragment_sizes"}).}
\seealso{\code{\link{plot.brenvik_result}}, \code{\link{brenvik_call}}}
\examples{
sim <- brenvik_simulate(file.path(tempdir(), "report-example"))
out <- file.path(tempdir(), "report-example-out")
brenvik_call(sim$chip, sim$control, chrom_sizes = sim$chrom_sizes,
             outdir = out, verbose = FALSE)
pictures <- brenvik_report(out)
basename(pictures)
}
