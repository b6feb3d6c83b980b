// The run directory's layout, version 2: every file name, the version line
// that marks a directory as ours, and the columns of the contig table.
// brenvik-prep writes it; the pipeline and the tests read it through these
// names (the R package mirrors them in R/layout.R).
//
//   manifest.tsv      written last: the magic line, then key <tab> value lines
//   contigs.tsv       one row per contig of the genome, in the genome's order
//   chip/STEM.txt     the ChIP reads of one contig, in the engine's read format
//   control/STEM.txt  the control reads, likewise
//   signal/STEM.sgr   the ChIP signal track of one contig
//   control_signal/STEM.sgr  the control's signal track, when asked for: with
//                     it the directory also serves the pair swapped
//   mappability.txt   "STEM window bases" for every window of the contigs in
//                     engine slots: the engine's own input, whose names it
//                     must be able to read
//   contig_mappability.txt  the same for every contig, for the pipeline
//   blacklist.bed     the blacklist intervals, when one was given
//   mappable.bed      the mappable intervals, when they were given
//
// A contig's STEM is given by Genome (genome.h).
#ifndef BRENVIK_PREP_LAYOUT_H
#define BRENVIK_PREP_LAYOUT_H

#include <string>
#include <vector>

namespace layout {

constexpr const char* MAGIC = "brenvik_run_directory";  // the manifest's first line: MAGIC <tab> VERSION
constexpr int VERSION = 2;

constexpr const char* MANIFEST = "manifest.tsv";
constexpr const char* CONTIGS = "contigs.tsv";
constexpr const char* CHIP_DIR = "chip";
constexpr const char* CONTROL_DIR = "control";
constexpr const char* SIGNAL_DIR = "signal";
constexpr const char* CONTROL_SIGNAL_DIR = "control_signal";
constexpr const char* READS_SUFFIX = ".txt";
constexpr const char* SIGNAL_SUFFIX = ".sgr";
constexpr const char* MAPPABILITY = "mappability.txt";
constexpr const char* CONTIG_MAPPABILITY = "contig_mappability.txt";
constexpr const char* BLACKLIST = "blacklist.bed";
constexpr const char* MAPPABLE = "mappable.bed";

// Every name brenvik-prep writes at the top of a run directory, and its
// folders of per-contig files with their suffix: anything else in one was
// put there by someone else (a results folder, notes), never to be removed.
constexpr const char* TOP_FILES[] = {MANIFEST, CONTIGS, MAPPABILITY, CONTIG_MAPPABILITY, BLACKLIST, MAPPABLE};
struct ContigFolder {
    const char* name;
    const char* suffix;
};
constexpr ContigFolder CONTIG_FOLDERS[] = {
    {CHIP_DIR, READS_SUFFIX}, {CONTROL_DIR, READS_SUFFIX}, {SIGNAL_DIR, SIGNAL_SUFFIX}, {CONTROL_SIGNAL_DIR, SIGNAL_SUFFIX}};

constexpr const char* CONTIGS_HEADER =
    "name\tlength\tmitochondrial\tstem\tchip_reads\tcontrol_reads\tmappable_bases";

// The manifest's first line, without its newline.
inline std::string magicLine() { return std::string(MAGIC) + "\t" + std::to_string(VERSION); }
// Whether a manifest's first line marks the directory as one of ours, of any version.
inline bool isOurs(const std::string& first_line) { return first_line.rfind(std::string(MAGIC) + "\t", 0) == 0; }

inline std::string chipFile(const std::string& dir, const std::string& stem)
{
    return dir + "/" + CHIP_DIR + "/" + stem + READS_SUFFIX;
}
inline std::string controlFile(const std::string& dir, const std::string& stem)
{
    return dir + "/" + CONTROL_DIR + "/" + stem + READS_SUFFIX;
}
inline std::string signalFile(const std::string& dir, const std::string& stem)
{
    return dir + "/" + SIGNAL_DIR + "/" + stem + SIGNAL_SUFFIX;
}
inline std::string file(const std::string& dir, const char* name) { return dir + "/" + name; }

}  // namespace layout

// The entries of run directory `dir` that brenvik-prep did not write, as
// paths relative to it (a folder's name ends in /), sorted.
std::vector<std::string> unwrittenEntries(const std::string& dir);

#endif
