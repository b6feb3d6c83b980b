\name{brenvik_call}
\alias{brenvik_call}
\title{Call peaks from ChIP and control reads}
\description{
Calls the enriched regions (peaks) of a ChIP sample against its control with
the command line \code{brenvik call}, and returns them with their
significance. The command writes its files into \code{outdir}; for the same
inputs and seed R and the shell give byte-identical files.
}
\usage{
brenvik_call(chip, control = NULL, outdir = tempfile("brenvik-"), name = "brenvik",
             genome = NULL, chrom_sizes = NULL, format = "auto",
             fragment_length = NULL, fdr = 0.05, pvalue = NULL, seed = NULL,
             threads = NULL, window_size = NULL, mappable = NULL, blacklist = NULL,
             min_mapq = NULL, max_duplicates = NULL, tracks = FALSE,
             track_kinds = NULL, keep_run = FALSE, swap_check = FALSE,
             call_summits = FALSE, allow_beyond_contig = FALSE, assay = NULL,
             verbose = TRUE, broad = FALSE, replicates = FALSE, idr = NULL)
}
\arguments{
  \item{chip, control}{paths of the ChIP and control reads: BAM, SAM, CRAM or
    BED (plain or gzipped). Several paths of one sample are pooled.
    \code{control = NULL} calls the ChIP alone: its own flanks and
    genome-wide density are the background, which cannot correct
    copy-number gains or open-chromatin bias (the table's header says so).
    A list holds one sample per element: with \code{replicates = TRUE}, each
    element of \code{chip} is one biological replicate, and \code{control}
    one sample for all of them or a list of one per replicate, in order.}
  \item{outdir}{directory of the results. It must be new, empty, or one that
    brenvik wrote before; files of your own in it are never overwritten.}
  \item{name}{prefix of the result files, \code{NAME_peaks.narrowPeak} and
    the others.}
  \item{genome}{contig sizes from a built-in table (\code{"hg19"},
    \code{"hg38"}, \code{"mm10"}, \code{"mm39"}); \code{NULL} takes them from
    the BAM/SAM/CRAM header.}
  \item{chrom_sizes}{a \code{.chrom.sizes} file (name and length per line),
    for any assembly.}
  \item{format}{input format: \code{"auto"}, \code{"bam"}, \code{"sam"},
    \code{"cram"}, \code{"bed"}, or \code{"bampe"} for paired-end fragments.}
  \item{fragment_length}{length of the DNA fragment a read stands for;
    \code{NULL} estimates it from the reads (or takes the pairs' median).}
  \item{fdr}{the false discovery rate of the reported set: regions whose
    q-value is at or below it. \code{1} reports every scored region.}
  \item{pvalue}{a p-value cut-off in place of \code{fdr}: regions whose
    p-value is at or below it. \code{NULL} uses \code{fdr}. The cut-off
    used is \code{attr(result, "run")$cutoff}, e.g. \code{"p <= 1e-05"}.}
  \item{seed}{seed of random draws; a call draws none, so its results do
    not depend on it. \code{NULL} takes the command's default. The seed
    used is recorded.}
  \item{threads}{threads to use; \code{NULL} for the command's default.}
  \item{window_size, mappable, blacklist, min_mapq, max_duplicates}{settings
    of the command line of the same names (\code{brenvik call --help});
    \code{NULL} for its defaults. Calls overlapping \code{blacklist} are not
    reported.}
  \item{tracks}{\code{TRUE} (or \code{"bigwig"}) also writes coverage tracks
    as bigWig, \code{NAME_chip.bw} and \code{NAME_control.bw};
    \code{"bedgraph"} writes them as gzipped bedGraph,
    \code{NAME_chip.bedGraph.gz} and \code{NAME_control.bedGraph.gz}. The
    ChIP track is the pileup of the fragments counted (duplicates capped),
    each over the fragment length; the control track is the ChIP coverage
    the scoring expected at each base from the control's local depth, scaled
    to the ChIP, so a call is where the first rises above the second;
    \code{\link{brenvik_plot_region}} draws them (bigWig through
    rtracklayer).}
  \item{track_kinds}{which tracks to write (and writes tracks, as bigWig
    unless \code{tracks = "bedgraph"}): any of \code{"pileup"} (the two
    above), \code{"fe"} (\code{NAME_fold_enrichment}: the ChIP pileup over
    the expected at each base, as the peaks' fold enrichment),
    \code{"logp"} (\code{NAME_minus_log10_p}: -log10 of the Poisson p of
    the pileup at the expected, as the scoring tests it) and \code{"cpm"}
    (\code{NAME_chip_cpm}, \code{NAME_control_cpm}: both per million counted
    ChIP fragments), or \code{"all"}. \code{NULL}: the pileups. The files
    are in \code{attr(result, "run")$files}.}
  \item{keep_run}{keep the prepared run directory (\code{NAME_run}), which
    \code{\link{brenvik_run}} reads.}
  \item{swap_check}{also run the pipeline with ChIP and control swapped: its
    calls at the same cut-off (\code{attr(result, "run")$swapped_calls})
    estimate how many of the calls are false. It doubles the work.}
  \item{assay}{\code{"chip"} (\code{NULL}), \code{"atac"} (each read's 5'
    end, or both ends of a pair, as a Tn5 insertion in a 200-bp window;
    duplicates removed: pairs one per fragment of one start and end, both
    its insertions kept, single-end reads one insertion per position and
    strand) or \code{"cutandrun"} (CUT&RUN and CUT&Tag: pairs as their
    fragments, duplicates kept unless \code{max_duplicates} caps the copies
    of each fragment, the IgG control optional).}
  \item{call_summits}{a row per maximum of a peak that the reads support,
    each with its own summit and the same region.}
  \item{allow_beyond_contig}{drop the reads that lie past their contig's end
    and go on. Without it, more than 0.1 \% of a sample's reads there is an
    error: the reads were aligned to another assembly than \code{genome} or
    \code{chrom_sizes} describes.}
  \item{replicates}{\code{TRUE} treats each element of the \code{chip} list
    as a biological replicate: the result is the pooled reads' peaks that are
    reproducible between the replicates (global IDR at most \code{idr}),
    with columns \code{local_idr} and \code{idr}. Each replicate's and the
    pooled relaxed lists are written beside it, and pseudo-replicates (seeded
    halves of the reads) give the figures \code{attr(result, "run")$idr_nt},
    \code{idr_np}, \code{idr_rescue_ratio},
    \code{idr_self_consistency_ratio}, and \code{idr_fit} is
    \code{"unseparated"} where a pair's fit cannot tell reproducible peaks
    from noise (none of that pair's peaks passes; else \code{"separated"});
    \code{plot(result, "idr")} draws the
    two replicates' ranks coloured by IDR.}
  \item{idr}{with \code{replicates}, the largest global IDR kept;
    \code{NULL} for the command's default, 0.05.}
  \item{verbose}{show the command's progress.}
  \item{broad}{also call broad domains, as histone marks give them: the
    result is then the domains (without \code{summit}; columns
    \code{strong_parts} and \code{strong_bases} count their strong
    sub-regions), written to \code{NAME_peaks.broadPeak},
    \code{NAME_peaks.gappedPeak} (the strong sub-regions, and the sharp calls
    inside a domain, as blocks) and \code{NAME_peaks.tsv}; the sharp calls
    stay in \code{NAME_peaks.narrowPeak} as without it.}
}
\details{
Every setting is checked by the command before any work starts; a wrong
value is an R error with the command's message, which names the value. The
command runs in a process of its own, supervised by the session: an error
there is an R error and the session goes on, and an interrupt (or the end of
the session) stops it. Warnings of the command (reads dropped, contigs
skipped, ChIP and control alike) become R warnings.

Candidates are the regions above a signal threshold chosen, window by
window, against a simulation of randomly placed reads. Each is scored with a
one-sided Poisson test of its ChIP fragments (at most \code{max_duplicates}
per position and strand) against the control's densest depth around it (over
the region and 500 bp, 5 kb and 25 kb either side, never below the
genome-wide density, scaled to the ChIP's library size), and again at its
summit over one fragment length; the smaller p-value of the two, doubled, is
the region's. The q-values are Benjamini-Hochberg's with the mappable genome
in 200 bp steps as the number of tests, since the candidates are the tops of
a scan of the whole genome. \code{brenvik call --help} lists every setting
with its default.
}
\value{
A data frame of class \code{brenvik_result}, one row per reported region in
genome order, with columns \code{chr}, \code{start} (0-based), \code{end}
(exclusive), \code{name}, \code{score} (0 to 1000), \code{enrichment},
\code{neg_log10_p}, \code{neg_log10_q}, \code{summit} (0-based position of
the highest pileup) and the evidence columns of \code{NAME_peaks.tsv}.
Attribute \code{"run"} holds what the file's header records: version,
command, settings, seed, fragment length and its source, reads and fragments
counted, \code{dropped} (reads dropped, by reason), quality figures, the
strands' cross-correlation profile when the fragment length was estimated
(\code{cross_correlation}) and the number of calls at a range of FDR
cut-offs (\code{calls_at_fdr}), both as \code{"x:y"} pairs joined by commas,
the contigs, and \code{files}, the paths of the result files.
}
\seealso{\code{\link{brenvik_granges}}, \code{\link{brenvik_read_results}},
  \code{\link{brenvik_plot_region}}, \code{\link{brenvik_report}},
  \code{\link{brenvik_run}}}
\examples{
sim <- brenvik_simulate(file.path(tempdir(), "call-example"))
peaks <- brenvik_call(sim$chip, sim$control, chrom_sizes = sim$chrom_sizes,
                      outdir = file.path(tempdir(), "call-example-out"),
                      verbose = FALSE)
head(peaks)
attr(peaks, "run")$seed
}
