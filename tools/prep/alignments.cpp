/*
 * Reads SAM, BAM and CRAM files, either for their header's contigs or for their records.
 * readAlignments() ties header contigs to the genome's, checks the order of the records, filters
 * them, and sends what is left to the read files directly or through the pair matcher. With AUTO
 * it holds back a sample of records to choose the layout, then handles those before the rest.
 * Truncation is looked for before reading and again after it.
 */
#include "alignments.h"

#include <algorithm>
#include <vector>

#include <htslib/bgzf.h>
#include <htslib/cram.h>
#include <htslib/sam.h>

#include "alignment_stream.h"
#include "failure.h"
#include "inputs.h"

namespace {

// Owns an open alignment file with its header.
struct AlignmentFile {
    std::string path;
    htsFile* fp;
    sam_hdr_t* header = nullptr;

    bool read_through = false;  // the records were read: a stream is done

    explicit AlignmentFile(const std::string& p) : path(p), fp(openInput(p))
    {
        enum htsExactFormat f = hts_get_format(fp)->format;
        // No destructor runs for an object whose constructor throws, so the file is closed by hand
        // here and after a failed header read.
        if (f != sam && f != bam && f != cram) {
            closeInput(fp, true);
            throw PrepError(path + ": not a SAM, BAM or CRAM file");
        }
        header = readInputHeader(fp);
        if (header == nullptr) {
            closeInput(fp, true);
            throw PrepError(path + ": cannot read the header (truncated or corrupt file?)");
        }
    }
    ~AlignmentFile()
    {
        sam_hdr_destroy(header);
        closeInput(fp, read_through);
    }
    AlignmentFile(const AlignmentFile&) = delete;
    AlignmentFile& operator=(const AlignmentFile&) = delete;

    // A file cut short at a block boundary decodes cleanly; only its missing
    // end marker tells.
    void checkComplete() const
    {
        enum htsExactFormat f = hts_get_format(fp)->format;
        // Only 0 means that the marker is missing. Input that cannot seek gives another value and
        // passes here; for BAM, checkEnded() looks again after the last record.
        int present = 1;
        if (f == bam) present = bgzf_check_EOF(fp->fp.bgzf);
        if (f == cram) present = cram_check_EOF(fp->fp.cram);
        if (present == 0) throw PrepError(path + ": truncated (the end-of-file marker is missing)");
    }

    // The same once read, for a stream that cannot be looked at in advance.
    void checkEnded() const
    {
        // htslib notes the marker's absence when it meets the end, read
        // with threads or without.
        if (hts_get_format(fp)->format == bam && fp->fp.bgzf->no_eof_block)
            throw PrepError(path + ": truncated (the end-of-file marker is missing)");
    }

    std::string locus(int tid, int64_t pos) const
    {
        // Positions are 0-based inside and 1-based in messages: position 99 on chr1 is shown as
        // chr1:100.
        return std::string(sam_hdr_tid2name(header, tid)) + ":" + std::to_string(pos + 1);
    }
};

}  // namespace

bool isAlignmentFile(const std::string& path)
{
    htsFile* fp = openInput(path);
    enum htsExactFormat f = hts_get_format(fp)->format;
    // The format belongs to the open file, so it is copied out before closing.
    closeInput(fp, false);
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
    // A header length of 0 is taken as unknown and not compared, and neither is a contig that the
    // genome lacks.
    if (contig >= 0 && length != 0 && genome[static_cast<size_t>(contig)].length != length)
        throw PrepError(in.path + ": " + name + " has " + std::to_string(length) + " bases in the header but " +
                        std::to_string(genome[static_cast<size_t>(contig)].length) + " in " + genome.label);
    return contig;
}

}  // namespace

Pairing pairingFor(const std::string& format)
{
    // A format other than these two gives SINGLE.
    return format == "bampe" ? Pairing::PAIRED : format == "auto" ? Pairing::AUTO : Pairing::SINGLE;
}

AlignmentSummary readAlignments(const std::string& path, const Genome& genome, int min_mapq, const DecodePool* pool,
                                ReadFiles& files, Pairing pairing, int fragment_copies)
{
    // Declared before the stream below, so on return or throw the stream goes first and its thread
    // is joined before the file is closed. The pool and the CRAM options are set before the stream
    // is made, as its thread starts decoding at once.
    AlignmentFile in(path);
    in.checkComplete();
    if (pool != nullptr) pool->attach(in.fp, path.c_str());
    if (hts_get_format(in.fp)->format == cram)
        hts_set_opt(in.fp, CRAM_OPT_REQUIRED_FIELDS,
                    SAM_QNAME | SAM_FLAG | SAM_RNAME | SAM_POS | SAM_MAPQ | SAM_CIGAR | SAM_RNEXT | SAM_PNEXT);

    int nref = sam_hdr_nref(in.header);
    // Indexed by the header's tid, with -1 for a contig that the genome lacks. Filling it here
    // finds a length mismatch before a record is read.
    std::vector<int> contig_of(static_cast<size_t>(nref));
    for (int tid = 0; tid < nref; tid++) contig_of[static_cast<size_t>(tid)] = contigOf(in, tid, genome);

    AlignmentSummary summary;
    PairMatcher pairs([&](const PairedFragment& f) {
        files.addFragment(contig_of[static_cast<size_t>(f.tid)], f.start, f.length);
    }, fragment_copies);
    int64_t record = 0;
    int prev_tid = 0;
    // With tid 0 this start value lets the first placed record pass the order check.
    int64_t prev_pos = -1;
    bool unplaced_seen = false;
    auto handle = [&](const Alignment& a) {
        record++;
        if (a.tid >= 0) {
            // The order is checked before the filters, so a record that will be dropped counts
            // too. After tid 0 at 500, tid 0 at 400 stops the run, and so does a placed record
            // after an unplaced one.
            if (unplaced_seen || a.tid < prev_tid || (a.tid == prev_tid && a.pos < prev_pos))
                throw PrepError(path + ": not sorted by coordinate: record " + std::to_string(record) + " (" +
                                in.locus(a.tid, a.pos) + ") comes after " +
                                (unplaced_seen ? std::string("unplaced reads") : in.locus(prev_tid, prev_pos)) +
                                "; sort the file by coordinate first");
            prev_tid = a.tid;
            prev_pos = a.pos;
        } else {
            unplaced_seen = true;
        }
        // Each drop returns, so a record counts under the first reason that fits: an unmapped read
        // that also failed quality control is counted as unmapped. A read may have a tid and still
        // be unmapped, hence both tests.
        if ((a.flag & BAM_FUNMAP) || a.tid < 0) return files.drop(DROP_UNMAPPED);
        if (a.flag & (BAM_FSECONDARY | BAM_FSUPPLEMENTARY)) return files.drop(DROP_SECONDARY);
        if (a.flag & BAM_FQCFAIL) return files.drop(DROP_QC_FAIL);
        if (a.mapq < min_mapq) return files.drop(DROP_LOW_MAPQ);
        // htslib adds the references that a cut header lacks as records name them.
        for (size_t tid = contig_of.size(); tid <= static_cast<size_t>(a.tid); tid++)
            contig_of.push_back(contigOf(in, static_cast<int>(tid), genome));
        int contig = contig_of[static_cast<size_t>(a.tid)];
        if (contig < 0) return files.dropOutside(sam_hdr_tid2name(in.header, a.tid));
        if (summary.paired)
            pairs.add(Mate{a.name, a.flag, a.tid, a.mate_tid, a.pos, a.pos + a.span, a.mate_pos});
        else
            files.add(contig, a.pos, a.span, (a.flag & BAM_FREVERSE) != 0);
    };

    // The layout is told by the flags of the first records, which are kept
    // for the reading proper: a stream cannot be read twice.
    AlignmentStream records(in.fp, in.header);
    // The string beside each record is its own copy of the name, since the view in the record ends
    // with the next one.
    std::vector<std::pair<Alignment, std::string>> first;
    Alignment a;
    bool more = true;
    if (pairing == Pairing::AUTO) {
        int64_t paired = 0;
        // The size is tested first, so a full sample does not take one record more and lose it. A
        // stream that ends within the sample leaves `more` false, and the main loop is skipped.
        while (first.size() < PAIRING_SAMPLE && (more = records.next(a))) {
            first.emplace_back(a, std::string(a.name));
            paired += (a.flag & BAM_FPAIRED) != 0;
        }
        // More than half must be paired: 501 of 1000 gives pairs, 500 does not, and an empty file
        // counts as single-end.
        summary.paired = paired * 2 > static_cast<int64_t>(first.size());
    } else {
        summary.paired = pairing == Pairing::PAIRED;
    }
    for (auto& [kept, name] : first) {
        // The view is set only now that the vector has stopped growing: growth moves the strings,
        // and the characters of a short one may move with it.
        kept.name = name;
        handle(kept);
    }
    if (more)
        while (records.next(a)) handle(a);
    // Stays false when handle() throws, and the destructor passes it on to closeInput().
    in.read_through = true;
    // `record` counts the records handled, so after 10 good ones the message names record 11.
    if (records.failed())
        throw PrepError(path + ": cannot decode record " + std::to_string(record + 1) +
                        " (truncated or corrupt file?)");
    in.checkEnded();
    pairs.finish();
    std::copy(std::begin(pairs.dropped), std::end(pairs.dropped), summary.dropped);
    summary.fragments = pairs.lengths.total();
    summary.duplicate_fragments = pairs.duplicates;
    summary.median_fragment_length = pairs.lengths.median();
    return summary;
}
