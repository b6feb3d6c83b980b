/*
 * Writes domains as broadPeak, gappedPeak and a table, turning the inclusive stops into half-open
 * ends by adding 1. In each writer a lambda appends the text of row i, reading the domain through
 * its pointers, so the evidence, scores and contig names must still be alive. Domain names come
 * from the row index, so the files agree on a name only when they are given the same list in the
 * same order.
 */
#include "broad_files.h"

#include "result_lines.h"

namespace {

// No comma follows the last number, and an empty list gives empty text.
std::string joinedNumbers(const std::vector<int>& numbers)
{
    std::string text;
    for (size_t i = 0; i < numbers.size(); i++) text += (i > 0 ? "," : "") + std::to_string(numbers[i]);
    return text;
}

}  // namespace

// Names count from 1: index 0 becomes NAME_domain_1.
std::string domainName(const std::string& name, size_t index) { return name + "_domain_" + std::to_string(index + 1); }

// A domain [100, 199] with strong parts [120, 139] and [150, 199] gives thick 120 to 200, starts
// 0, 20, 50 and sizes 1, 20, 50. The first block is the 1-base filler at the start; none is needed
// at the end, which the last part reaches.
Blocks bedBlocks(const Domain& d)
{
    const int start = d.evidence->start, end = d.evidence->stop + 1;
    Blocks b{start, start, {}, {}};
    if (d.blocks.empty()) {
        b.sizes = {end - start};
        b.starts = {0};
        return b;
    }
    b.thick_start = d.blocks.front().first;
    b.thick_end = d.blocks.back().second + 1;
    auto add = [&](int from, int to) {  // [from, to)
        b.starts.push_back(from - start);
        b.sizes.push_back(to - from);
    };
    // Fillers go in only where a gap exists, since one laid over a strong part that already
    // touches the end would overlap it. Adding them around the loop keeps the starts ascending.
    if (d.blocks.front().first > start) add(start, start + 1);
    for (const auto& [first, last] : d.blocks) add(first, last + 1);
    if (d.blocks.back().second + 1 < end) add(end - 1, end);
    return b;
}

void writeBroadPeak(const std::string& path, const std::string& name, const std::vector<Domain>& domains, int threads)
{
    OutFile out(path);
    writeLines(out, domains.size(), threads, [&](std::string& text, size_t i) {
        const Domain& d = domains[i];
        appendf(text, "%s\t%d\t%d\t%s\t%d\t.\t%s\t%s\t%s\n", d.contig->c_str(), d.evidence->start,
                d.evidence->stop + 1, domainName(name, i).c_str(), scoreColumn(*d.score), number(d.score->enrichment).c_str(),
                number(minusLog10(d.score->log10_p)).c_str(), number(minusLog10(d.score->log10_q)).c_str());
    });
    out.close();
}

void writeGappedPeak(const std::string& path, const std::string& name, const std::vector<Domain>& domains, int threads)
{
    OutFile out(path);
    writeLines(out, domains.size(), threads, [&](std::string& text, size_t i) {
        const Domain& d = domains[i];
        const Blocks b = bedBlocks(d);
        // The constant 0 fills BED's colour column. The block count comes from the same vector as
        // the sizes, and starts has as many entries because both grow together.
        appendf(text, "%s\t%d\t%d\t%s\t%d\t.\t%d\t%d\t0\t%zu\t%s\t%s\t%s\t%s\t%s\n", d.contig->c_str(),
                d.evidence->start, d.evidence->stop + 1, domainName(name, i).c_str(), scoreColumn(*d.score), b.thick_start,
                b.thick_end, b.sizes.size(), joinedNumbers(b.sizes).c_str(), joinedNumbers(b.starts).c_str(),
                number(d.score->enrichment).c_str(), number(minusLog10(d.score->log10_p)).c_str(),
                number(minusLog10(d.score->log10_q)).c_str());
    });
    out.close();
}

void writeDomainTable(const std::string& path, const std::string& name, const std::vector<Domain>& domains,
                      const HeaderLines& header, const HeaderContigs& contigs, int threads)
{
    OutFile out(path);
    writeTableHeader(out, header, contigs);
    std::fputs("contig\tstart\tend\tname\tscore\tfold_enrichment\tminus_log10_p\tminus_log10_q\t"
               "chip_fragments\tforward\treverse\texpected\tlocal_control\tstrong_parts\tstrong_bases\n",
               out.get());
    writeLines(out, domains.size(), threads, [&](std::string& text, size_t i) {
        const Domain& d = domains[i];
        const Evidence& e = *d.evidence;
        long long strong = 0;
        // Both ends are inclusive, so [120, 139] adds 20 bases; the blocks are disjoint, so no
        // base counts twice. The fillers of bedBlocks are not in this sum.
        for (const auto& [first, last] : d.blocks) strong += last - first + 1;
        // The casts make the counts match %lld whatever integer type the evidence holds.
        appendf(text, "%s\t%d\t%d\t%s\t%d\t%s\t%s\t%s\t%lld\t%lld\t%lld\t%s\t%s\t%zu\t%lld\n",
                d.contig->c_str(), e.start, e.stop + 1, domainName(name, i).c_str(), scoreColumn(*d.score),
                number(d.score->enrichment).c_str(), number(minusLog10(d.score->log10_p)).c_str(),
                number(minusLog10(d.score->log10_q)).c_str(), static_cast<long long>(e.chip),
                static_cast<long long>(e.forward), static_cast<long long>(e.reverse), number(d.score->lambda).c_str(),
                number(e.control).c_str(), d.blocks.size(), strong);
    });
    out.close();
}
