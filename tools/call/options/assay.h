// The assays a call models, and what each changes: how reads become the
// fragments the pileup counts, and the duplicates kept by default.
//   chip       reads extended to the fragment length (or pairs as fragments);
//              duplicates: one per position and strand
//   atac       each read's 5' end, or both ends of a pair, as a Tn5 insertion
//              (+4 / -5), counted in a window centred on it (200 bp, or
//              --fragment-length); duplicates removed as ATAC pipelines do:
//              pairs one per fragment (start and end), both its insertions
//              kept; single reads, whose fragment is unknown, one insertion
//              per position and strand
//   cutandrun  CUT&RUN and CUT&Tag: pairs as the fragments they are;
//              duplicates kept, as the assays' cut preferences make many
//              (a pile mostly of copies of one fragment is still refused);
//              --max-duplicates N keeps N of each fragment
#ifndef BRENVIK_CALL_ASSAY_H
#define BRENVIK_CALL_ASSAY_H

#include <string>
#include <utility>
#include <vector>

struct AssayModel {
    int insertion_window;    // > 0: reads as insertions in windows this wide
    int fragment_length;     // forced, 0: as given or from the reads
    int max_duplicates;      // when --max-duplicates is not given
    double dispersion;       // counted units per independent event (insertionDispersion for ATAC)
    int extent_divisor;      // where a peak's extent ends (peak_shape.h)
    // --call-summits seeks maxima in windows this many times narrower than
    // the counted ones: ATAC's windows are wider than the gap between
    // neighbouring open sites, and would smooth the lesser one away.
    int summit_divisor;
};

// A pileup of fragments holds half its height over about one fragment length
// however widely the site's fragments spread; at a third the spread shows.
// ATAC's insertion windows too: its strong sites, whose insertions are not
// capped per position, rise so far above a weaker neighbour on their
// shoulder that half leaves it out.
constexpr int FRAGMENT_EXTENT_DIVISOR = 3;

constexpr int ATAC_WINDOW = 200;
constexpr int ALL_DUPLICATES = 1000000;

// Throws CallError for an assay not listed above.
void checkAssay(const std::string& assay);
// `fragment_length` as given (0: none).
AssayModel assayModel(const std::string& assay, int fragment_length);

// The copies of one paired fragment the preparation makes (0: every one, and
// the reads are capped per position and strand instead).
int fragmentCopies(const std::string& assay, int max_duplicates);

// The paired fragments' lengths (bin middles) and shares from
// `fragment_sizes` as the header holds them ("from:count" 10-bp bins); none
// for single-end reads ("-").
std::vector<std::pair<double, double>> pairedLengths(const std::string& fragment_sizes);

#endif
