/*
 * Scores each candidate domain as one region, assigns q-values over all of them together, then
 * builds the blocks of the domains to report. callDomains drives this: scoreDomain fills one score
 * per domain in parallel, and only once every score is there can assignQValues run and the
 * filtering follow. blocksOf clips strong parts and sharp peaks to a domain and joins them. Parts
 * and sharp calls must come in position order and disjoint, for the binary search relies on it.
 */
#include "broad_call.h"

#include <algorithm>
#include <cmath>

#include "broad_domains.h"
#include "chunks.h"

namespace {

using Span = std::pair<int, int>;

void addClipped(std::vector<Span>& blocks, const Evidence& domain, int start, int stop)
{
    // Both ends are inclusive, so one shared base is enough. A sharp call can overlap the domain
    // while its peak extent lies outside; start then exceeds stop and nothing is added.
    start = std::max(start, domain.start);
    stop = std::min(stop, domain.stop);
    if (start <= stop) blocks.push_back({start, stop});
}

// Sorted and joined where they touch or overlap.
std::vector<Span> joined(std::vector<Span> spans)
{
    std::sort(spans.begin(), spans.end());
    std::vector<Span> out;
    for (const Span& s : spans) {
        // The + 1 joins neighbours without a gap: [10, 19] and [20, 25] become [10, 25], while
        // [21, 25] would stay apart.
        if (!out.empty() && s.first <= out.back().second + 1) out.back().second = std::max(out.back().second, s.second);
        else out.push_back(s);
    }
    return out;
}

// Position order over the contigs: (contig, stop) below (contig, start) of a
// later disjoint region.
template <typename T>
auto firstReaching(const std::vector<T>& sorted, int contig, int start, int (*contigOf)(const T&), int (*stopOf)(const T&))
{
    // With stops 50, 120 and 300 on the contig, a start of 100 finds the region ending at 120, the
    // first that can overlap.
    return std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(contig, start), [&](const T& x, const std::pair<int, int>& at) {
        return std::make_pair(contigOf(x), stopOf(x)) < at;
    });
}

std::vector<Span> blocksOf(const Evidence& d, const std::vector<DomainPart>& parts, const std::vector<Call>& sharp)
{
    std::vector<Span> blocks;
    auto part = firstReaching<DomainPart>(parts, d.contig, d.start, [](const DomainPart& p) { return p.contig; },
                                          [](const DomainPart& p) { return p.stop; });
    for (; part != parts.end() && part->contig == d.contig && part->start <= d.stop; ++part)
        addClipped(blocks, d, part->start, part->stop);
    auto call = firstReaching<Call>(sharp, d.contig, d.start, [](const Call& c) { return c.evidence.contig; },
                                    [](const Call& c) { return c.evidence.stop; });
    for (; call != sharp.end() && call->evidence.contig == d.contig && call->evidence.start <= d.stop; ++call)
        addClipped(blocks, d, call->evidence.peak_start, call->evidence.peak_stop);  // the extent its line reports
    return joined(blocks);
}

}  // namespace

Score scoreDomain(const Evidence& e, const Background& b)
{
    Score s;
    s.lambda = expectedChip(e.control, e.span, b);
    // Without any expected fragments the ratio is undefined, so it is set to 0.
    s.enrichment = s.lambda > 0 ? e.chip / s.lambda : 0;
    // A pile of copies is refused as the sharp call refuses one of pairs, for
    // duplicates are kept in CUT&RUN and CUT&Tag.
    s.strand_rejected = mostlyCopiesOfOne(e);
    // A log10 p of 0 is p = 1: a refused domain keeps its place in the list, but without
    // significance.
    s.log10_p = s.strand_rejected ? 0 : log10PoissonUpper(e.chip, s.lambda);
    return s;
}

DomainCalls callDomains(const PairEvidence& pair, const RunContigs& run, const std::vector<Call>& sharp, double fdr,
                        int threads)
{
    DomainCalls out;
    Background b = pair.background();
    // With a control each domain's floor is in its evidence, at its stretch's depth.
    if (!pair.self_background) b.control_density *= DOMAIN_FLOOR_SHARE;
    // Sized before the threads start, so each writes its own elements and the vector never grows
    // under them or under the pointers taken below.
    out.scores.resize(pair.domains.size());
    forChunks(pair.domains.size(), threads, [&](size_t, size_t first, size_t last) {
        for (size_t i = first; i < last; i++) out.scores[i] = scoreDomain(pair.domains[i], b);
    });
    assignQValues(out.scores, b.tests);
    const double bound = std::log10(fdr);
    for (size_t i = 0; i < pair.domains.size(); i++) {
        const bool passes = out.scores[i].log10_q <= bound;
        out.passing += passes;
        // At a cut-off of 1 every domain is reported, while passing still counts only those within
        // the bound.
        if (!passes && fdr < 1) continue;
        const Evidence& d = pair.domains[i];
        out.reported.push_back({&run.contigs[d.contig].name, &d, &out.scores[i], blocksOf(d, pair.domain_parts, sharp)});
    }
    return out;
}
