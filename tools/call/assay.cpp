/*
 * Refuses unknown assay names and maps the known ones to their preparation and evidence settings;
 * assayModel checks nothing itself and gives any other name the chip model.
 */
#include "assay.h"

#include "failure.h"

void checkAssay(const std::string& assay)
{
    if (assay != "chip" && assay != "atac" && assay != "cutandrun")
        throw CallError("--assay must be chip, atac or cutandrun, not '" + assay + "'");
}

AssayModel assayModel(const std::string& assay, int fragment_length)
{
    if (assay == "atac") {
        // Zero or less counts as no length given.
        const int window = fragment_length > 0 ? fragment_length : ATAC_WINDOW;
        return {window, window, 1, 2};
    }
    if (assay == "cutandrun") return {0, fragment_length, ALL_DUPLICATES, 1};
    return {0, fragment_length, 1, 1};
}
