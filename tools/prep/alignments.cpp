#include "alignments.h"

#include <vector>

#include <htslib/bgzf.h>
#include <htslib/cram.h>
#include <htslib/sam.h>

#include "failure.h"
#include "text.h"

namespace {

// Owns an open alignment file with its header.
struct AlignmentFile {
    std::string path;
    htsFile* fp;
    sam_hdr_t* header = nullptr;

    explicit AlignmentFile(const std::string& p) : path(p), fp(openHts(p))
    {
        enum htsExactFormat f = hts_get_format(fp)->format;
        if (f != sam && f != bam && f != cram) {
            hts_close(fp);
            throw PrepError(path + ": not a SAM, BAM or CRAM file");
        }
        header = sam_hdr_read(fp);
        if (header == nullptr) {
            hts_close(fp);
            throw PrepError(path + ": cannot read the header (truncated or corrupt file?)");
        }
    }
    ~AlignmentFile()
    {
        sam_hdr_destroy(header);
        hts_close(fp);
    }
    AlignmentFile(const AlignmentFile&) = delete;
    AlignmentFile& operator=(const AlignmentFile&) = delete;

    // A file cut short at a block boundary decodes cleanly; only its missing
    // end marker tells.
    void checkComplete() const
    {
        enum htsExactFormat f = hts_get_format(fp)->format;
        int present = 1;
        if (f == bam) present = bgzf_check_EOF(fp->fp.bgzf);
        if (f == cram) present = cram_check_EOF(fp->fp.cram);
        if (present == 0) throw PrepError(path + ": truncated (the end-of-file marker is missing)");
    }

    std::string locus(int tid, int64_t pos) const
    {
        return std::string(sam_hdr_tid2name(header, tid)) + ":" + std::to_string(pos + 1);
    }
};

}  // namespace

bool isAlignmentFile(const std::string& path)
{
    htsFile* fp = openHts(path);
    enum htsExactFormat f = hts_get_format(fp)->format;
    hts_close(fp);
    return f == sam || f == bam || f == cram;
}

Genome genomeFromHeader(const std::string& path)
{
    AlignmentFile in(path);
    Genome genome;
    genome.label = "header of " + path;
    genome.source = "header";
    for (int tid = 0; tid < sam_hdr_nref(in.header); tid++)
        genome.add(sam_hdr_tid2name(in.header, tid), static_cast<int64_t>(sam_hdr_tid2len(in.header, tid)), path);
    if (genome.size() == 0) throw PrepError(path + ": the header lists no contig; give --genome or --chrom-sizes");
    return genome;
}

namespace {

// The genome's index of a header contig, -1 when the genome lacks it; a
// length that disagrees with the genome's stops the run.
int contigOf(const AlignmentFile& in, int tid, const Genome& genome)
{
    const char* name = sam_hdr_tid2name(in.header, tid);
    int contig = genome.find(name);
    int64_t length = static_cast<int64_t>(sam_hdr_tid2len(in.header, tid));
    if (contig >= 0 && length != 0 && genome[static_cast<size_t>(contig)].length != length)
        throw PrepError(in.path + ": " + name + " has " + std::to_string(length) + " bases in the header but " +
                        std::to_string(genome[static_cast<size_t>(contig)].length) + " in " + genome.label);
    return contig;
}

}  // namespace

void readAlignments(const std::string& path, const Genome& genome, int min_mapq, int threads, ReadFiles& files)
{
    AlignmentFile in(path);
    in.checkComplete();
    if (threads > 1) hts_set_threads(in.fp, threads);
    if (hts_get_format(in.fp)->format == cram)
        hts_set_opt(in.fp, CRAM_OPT_REQUIRED_FIELDS, SAM_FLAG | SAM_RNAME | SAM_POS | SAM_MAPQ | SAM_CIGAR);

    int nref = sam_hdr_nref(in.header);
    std::vector<int> contig_of(static_cast<size_t>(nref));
    for (int tid = 0; tid < nref; tid++) contig_of[static_cast<size_t>(tid)] = contigOf(in, tid, genome);

    bam1_t* b = bam_init1();
    int64_t record = 0;
    int prev_tid = 0;
    int64_t prev_pos = -1;
    bool unplaced_seen = false;
    int r;
    try {
        while ((r = sam_read1(in.fp, in.header, b)) >= 0) {
            record++;
            const bam1_core_t& c = b->core;
            if (c.tid >= 0) {
                if (unplaced_seen || c.tid < prev_tid || (c.tid == prev_tid && c.pos < prev_pos))
                    throw PrepError(path + ": not sorted by coordinate: record " + std::to_string(record) + " (" +
                                    in.locus(c.tid, c.pos) + ") comes after " +
                                    (unplaced_seen ? std::string("unplaced reads") : in.locus(prev_tid, prev_pos)) +
                                    "; sort the file by coordinate first");
                prev_tid = c.tid;
                prev_pos = c.pos;
            } else {
                unplaced_seen = true;
            }
            if ((c.flag & BAM_FUNMAP) || c.tid < 0) { files.drop(DROP_UNMAPPED); continue; }
            if (c.flag & (BAM_FSECONDARY | BAM_FSUPPLEMENTARY)) { files.drop(DROP_SECONDARY); continue; }
            if (c.flag & BAM_FQCFAIL) { files.drop(DROP_QC_FAIL); continue; }
            if (c.qual < min_mapq) { files.drop(DROP_LOW_MAPQ); continue; }
            // htslib adds the references that a cut header lacks as records name them.
            for (size_t tid = contig_of.size(); tid <= static_cast<size_t>(c.tid); tid++)
                contig_of.push_back(contigOf(in, static_cast<int>(tid), genome));
            int contig = contig_of[static_cast<size_t>(c.tid)];
            if (contig < 0) { files.dropOutside(sam_hdr_tid2name(in.header, c.tid)); continue; }
            int64_t span = c.n_cigar > 0 ? bam_cigar2rlen(static_cast<int>(c.n_cigar), bam_get_cigar(b))
                                         : (c.l_qseq > 0 ? c.l_qseq : 1);
            if (span <= 0) span = 1;  // a CIGAR of insertions and clips only
            files.add(contig, c.pos, span, (c.flag & BAM_FREVERSE) != 0);
        }
    } catch (...) {
        bam_destroy1(b);
        throw;
    }
    bam_destroy1(b);
    if (r < -1)
        throw PrepError(path + ": cannot decode record " + std::to_string(record + 1) +
                        " (truncated or corrupt file?)");
}
