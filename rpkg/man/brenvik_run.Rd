\name{brenvik_run}
\alias{brenvik_run}
\title{Run the engine on prepared files}
\description{
Runs the peak-calling engine on a run directory made by
\code{\link{brenvik_prepare}}, or on per-chromosome files a user prepared in
the engine's formats, with every engine setting given directly.
}
\usage{
brenvik_run(rundir = NULL, outdir = NULL, n_sims = 100, min_fdr = 0.005,
            max_gap = 200, min_thresh = 2, max_thresh = NULL, max_count = 3,
            bin_size = 100000, bin_size_m = 1000, extended_region_size = 1000,
            max_reg_ext = 1000, qvalue = Inf, start_score = 1, stop_score = -1,
            min_cnum = NULL, max_cnum = NULL, read_length = NULL, w_size = NULL,
            w_per_c = NULL, eland_prefix = NULL, eland_suffix = NULL,
            input_prefix = NULL, input_suffix = NULL, sgr_prefix = NULL,
            sgr_suffix = NULL, map_filename = NULL, seed = NULL, verbose = TRUE)
}
\arguments{
  \item{rundir}{a prepared run directory; it fixes the file names, the
    fragment length and the window geometry. \code{NULL} to give them below.}
  \item{outdir}{directory for the results; default \code{rundir/results}.}
  \item{n_sims}{simulations of random read placement per window.}
  \item{min_fdr}{false discovery rate at or below which a window's signal
    threshold is accepted.}
  \item{max_gap}{stretches of signal at most this many bases apart are joined
    into one region.}
  \item{min_thresh, max_thresh}{range of signal thresholds (coverage) tried in
    every window. \code{max_thresh = NULL} takes it from the depth of the
    prepared reads (below); without a run directory it is 20.}
  \item{max_count}{reads starting at one position count at most this many
    times (a guard against duplicates).}
  \item{bin_size}{bin width of the regression of ChIP on control counts that
    scales the control, per chromosome.}
  \item{bin_size_m}{the same for chrM.}
  \item{extended_region_size}{for regions of at most \code{max_reg_ext} + 1
    bases the control is also counted over this flank on each side, scaled to
    the region's length, and the larger count is used.}
  \item{max_reg_ext}{see \code{extended_region_size}.}
  \item{qvalue}{the report's q-value cut-off; \code{Inf} reports every scored
    region.}
  \item{start_score, stop_score}{height change at the start and past the end
    of a simulated read; 1 and -1 make the simulated height a coverage like
    the signal track's.}
  \item{min_cnum, max_cnum}{range of chromosome numbers (1 to 22, 23 = chrX,
    24 = chrY, 25 = chrM); with a run directory, a part of its range.}
  \item{read_length}{fragment length the files were prepared for.}
  \item{w_size, w_per_c}{window width and windows per chromosome.}
  \item{eland_prefix, eland_suffix, input_prefix, input_suffix}{ChIP and
    control read files are prefix + chromosome name + suffix.}
  \item{sgr_prefix, sgr_suffix}{the same for the signal tracks.}
  \item{map_filename}{the mappability file.}
  \item{seed}{a whole number for a reproducible background; \code{NULL} seeds
    from the clock.}
  \item{verbose}{print progress.}
}
\details{
The defaults were chosen on real CTCF ChIP-seq reads (200,000 reads of ChIP
and of control, hg19, compared with the peaks of an independent caller) and
on the simulated data of \code{\link{brenvik_demo}} (compared with the
planted regions):
\itemize{
  \item \code{min_fdr = 0.005}: on the real reads, loosening it from 0.001
    to 0.005 added 809 regions of which 83\% overlap the independent caller's
    peaks (as many as among the rest), from 0.005 to 0.01 another 1,104 of
    which 57\%, from 0.01 to 0.05 another 2,372 of which 25\%. On simulated
    data whose background has broad stretches raised in ChIP and control
    alike, precision against the planted regions stayed at or above 0.9 over
    seeds 1 to 5 at 0.005, and fell to 0.84 at 0.01 and to 0.77 at 0.05.
  \item \code{n_sims = 100}: background means to 0.01 regions; 200 gave 6\%
    fewer regions on the real reads (11,527) and took a quarter longer.
  \item \code{min_thresh = 2}; \code{max_thresh}: a window whose highest
    threshold still fails \code{min_fdr} gets no region, so the range must
    reach past the coverage that the background gives by chance. With
    \code{NULL} it is the larger of 20 and d + 5 sqrt(d) + 10, d being the
    mean fragment coverage of the deepest chromosome (reads times fragment
    length over its size): 20 for the real CTCF reads (d = 0.02) and their
    50-fold replicate (d = 1.1), 47 for 20 million reads on chr1 (d = 16),
    where 20 finds nothing.
  \item \code{max_gap = 200}: stretches within one fragment length are one
    region; 500 or 1000 changed the real-data result by under 1\%.
  \item \code{max_count = 3}: a guard against PCR duplicates that leaves
    strong sites their height; 1 changed little.
  \item \code{bin_size = 100000}: the control's scaling factor is a
    regression slope over bins, which noisy counts pull towards 0; bins of
    10 kb hold less than one read each at shallow depth, 1 Mb bins leave short
    chromosomes too few bins.
  \item \code{extended_region_size = 1000}, \code{max_reg_ext = 1000}:
    regions up to 1 kb also get a control estimate from 1 kb flanks.
}
Files written to \code{outdir}: \code{regions.txt} (the engine's table of
every scored region), \code{report.txt} (its final report with q-values, at
or below \code{qvalue}), \code{engine.log} (one line per window with a
chosen threshold) and \code{settings.tsv}. The engine's output and report paths are these, and the
capacity for per-chromosome file names is worked out from the prefixes and
suffixes, so they are not arguments. The files are written into a hidden
directory inside \code{outdir} and moved into place only when the whole run
succeeded; a failed run leaves no result files there. \code{outdir} must be
new, empty or one that brenvik wrote; files of your own there are never
overwritten, and one run at a time may use it. Each call runs its own
engine process, so several runs may go on at once in different
\code{outdir}s.
}
\value{A \code{brenvik_result} data frame of the engine's report, most
  significant first, with columns \code{chr}, \code{start} (0-based),
  \code{end} (exclusive), \code{tags}, \code{control}, \code{enrichment},
  \code{excess}, \code{pvalue}, \code{qvalue}, \code{neg_log10_p} and
  \code{neg_log10_q}; attribute \code{"run"} holds the settings, the
  directories, \code{regions_scored}, the engine's time and peak memory.}
\seealso{\code{\link{brenvik_call}}, \code{\link{brenvik_prepare}}}
\examples{
sim <- brenvik_simulate(file.path(tempdir(), "run-example"))
rundir <- brenvik_prepare(sim$chip, sim$control, file.path(tempdir(), "run-example-dir"),
                          genome = NULL, chrom_sizes = sim$chrom_sizes, verbose = FALSE)
strict <- brenvik_run(rundir, min_fdr = 0.01, qvalue = 0.05, seed = 1, verbose = FALSE)
nrow(strict)
}
