// Broad domains from a pair's evidence: each scored as a whole by the
// Poisson test against its local control (the sharp candidates' test,
// without the summit's), q-values over the genome's tests, and the strong
// sub-regions of each domain, with the sharp calls inside it, as its blocks.
#ifndef BRENVIK_CALL_BROAD_CALL_H
#define BRENVIK_CALL_BROAD_CALL_H

#include <string>
#include <utility>
#include <vector>

#include "pair_evidence.h"
#include "peak_files.h"
#include "significance.h"

// Held by the pair's evidence and its DomainCalls' scores, for many domains
// would otherwise be held twice.
struct Domain {
    const std::string* contig;
    const Evidence* evidence;
    const Score* score;
    std::vector<std::pair<int, int>> blocks;  // [start, stop], inclusive, ascending, disjoint, inside the domain
};

Score scoreDomain(const Evidence& e, const Background& b);

struct DomainCalls {
    std::vector<Score> scores;   // of every domain of the pair, q-values assigned
    size_t passing = 0;          // at q <= the cut-off
    std::vector<Domain> reported;  // those at the cut-off (every one at 1), position order

    // Moved, never copied: the reported domains point into `scores`.
    DomainCalls() = default;
    DomainCalls(DomainCalls&&) = default;
    DomainCalls& operator=(DomainCalls&&) = default;
    DomainCalls(const DomainCalls&) = delete;
    DomainCalls& operator=(const DomainCalls&) = delete;
};

// `sharp` are the sharp calls (position order) that become blocks where they
// fall inside a domain.
DomainCalls callDomains(const PairEvidence& pair, const RunContigs& run, const std::vector<Call>& sharp, double fdr,
                        int threads);

#endif
