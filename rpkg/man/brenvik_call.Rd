\name{brenvik_call}
\alias{brenvik_call}
\title{Call peaks from ChIP and control reads}
\description{
Prepares the reads of a ChIP sample and its control, runs the peak-calling
engine on them and returns the enriched regions with their p-values and
q-values. Results are also written to \code{outdir} as a narrowPeak file, a
BED file and the engine's own tables.
}
\usage{
brenvik_call(chip, control, genome = NULL, outdir = tempfile("brenvik-"),
             chrom_sizes = NULL, fragment_length = 200, window_size = 100000,
             mappable = NULL, blacklist = NULL, min_mapq = 0, format = "auto",
             qvalue = Inf, seed = NULL, verbose = TRUE, ...)
}
\arguments{
  \item{chip, control}{paths of the ChIP and control reads: BAM, SAM, CRAM
    or BED (plain or gzipped).}
  \item{genome}{contig lengths from a built-in table: \code{"hg19"},
    \code{"hg38"}, \code{"mm10"} or \code{"mm39"}; \code{NULL} (the default)
    takes every contig of the BAM/SAM/CRAM header. BED input needs
    \code{genome} or \code{chrom_sizes}. A header that gives a contig another
    length than the table stops the run. Ignored when \code{chrom_sizes} is
    given.}
  \item{outdir}{directory for the results; the prepared reads go to its
    subdirectory \code{run}. Result files of an earlier run there are
    replaced.}
  \item{chrom_sizes}{a \code{.chrom.sizes} file (name and length per line).}
  \item{fragment_length}{length of the DNA fragment a read stands for: every
    read is extended to it for the signal track, and reverse reads are placed
    so that their fragment ends at the read's last base.}
  \item{window_size}{width of the windows in which the background is
    simulated and the signal threshold chosen.}
  \item{mappable, blacklist}{optional BED files of mappable regions and of
    regions to leave out; by default every base counts as mappable.}
  \item{min_mapq}{reads of BAM/SAM/CRAM input with a lower mapping quality are
    dropped.}
  \item{format}{input format, \code{"auto"} to detect it.}
  \item{qvalue}{cut-off: the result holds the regions whose q-value is at or
    below it. The default \code{Inf} returns every scored region. See
    Details.}
  \item{seed}{a whole number to make the simulated background reproducible;
    \code{NULL} seeds from the clock.}
  \item{verbose}{print progress.}
  \item{\dots}{engine settings of \code{\link{brenvik_run}} (for example
    \code{n_sims}, \code{min_fdr}, \code{min_thresh}, \code{max_cnum}).}
}
\details{
Every argument, the engine settings included, is checked before any work
starts; a wrong value is an R error naming the argument. The engine runs in a
child process: if it stops on an error the R session goes on and gets an R
error carrying the engine's message, and \code{outdir} holds no result files.

Which regions exist is decided per window, by the Monte Carlo false
discovery rate of its signal threshold (\code{min_fdr}); each region is then
scored with a binomial test against the scaled control. The result holds
every scored region, most significant first, each with its p-value and its
q-value \eqn{p N / r}{p * N / r}, where \eqn{N} is the number of scored
regions and \eqn{r} the region's rank (regions whose p-value underflowed come
first with q-value 0).

Why no q-value cut-off by default: \eqn{N} counts every region of the
genome, and on shallow data even real sites have only moderately small
p-values. On 200,000 CTCF ChIP reads against 200,000 control reads (hg19),
the default settings score 13,068 regions; 97.7\% of the top 1,000 and 83\%
of all of them overlap the peaks of an independent, widely used caller run on
the same reads (whose 13,294 peaks are 81\% overlapped by ours), yet only 47
have \eqn{q \le 0.05}{q <= 0.05}. On the simulated data of
\code{\link{brenvik_demo}} the same settings find every planted region and
nothing else, with or without a cut-off. The strict window false discovery
rate (\code{min_fdr = 0.005}) is what keeps the regions few enough that the
whole ranked list is worth having; \code{qvalue = 0.05} (or
\code{subset(result, qvalue <= 0.05)}, or \code{head()}) gives a stricter
set.

Defaults of the engine settings are those of \code{\link{brenvik_run}}.
}
\value{
A data frame of class \code{brenvik_result}, one row per reported region,
most significant first, with columns \code{chr}, \code{start} (0-based),
\code{end} (exclusive), \code{tags} (ChIP tags), \code{control} (control tags
scaled to the ChIP, at least 1), \code{enrichment}, \code{excess} (tags minus
control), \code{pvalue}, \code{qvalue}, and \code{neg_log10_p},
\code{neg_log10_q} (exact also where the value is below the smallest
double), and \code{summit}, the 0-based position in the middle of the
region's highest stretch of ChIP coverage (\code{NA} without a signal
track). Attribute \code{"run"} holds the settings, the directories,
\code{regions_scored}, the engine's time and peak memory.
}
\seealso{\code{\link{brenvik_run}}, \code{\link{brenvik_prepare}},
  \code{\link{write_narrowpeak}}, \code{\link{brenvik_plot_region}}}
\examples{
sim <- brenvik_simulate(file.path(tempdir(), "call-example"))
peaks <- brenvik_call(sim$chip, sim$control, genome = NULL,
                      chrom_sizes = sim$chrom_sizes, seed = 1, verbose = FALSE)
head(peaks)
attr(peaks, "run")$regions_scored
}
