/*
 * Turns the command line into PrepOptions: the arguments are parsed against the PREP settings,
 * each given one is stored through a table of fields, and the combinations the table cannot judge
 * are checked last. The accepted read formats and the usage text are kept here too.
 */
#include "failure.h"
#include "prep.h"
#include "setting_fields.h"

const char* const USAGE_HEAD =
    "Usage: brenvik prep -t CHIP [CHIP...] -c CONTROL [CONTROL...] --outdir DIR [options]\n"
    "\n"
    "Turns the aligned reads of a ChIP sample and of its control (BAM, SAM, CRAM,\n"
    "or BED with the strand in column 6, plain or gzipped) into a run directory for\n"
    "the Brenvik engine.\n"
    "\n"
    "Options:\n";

namespace {

// The files of a sample: the first, and those pooled with it.
SettingField<PrepOptions> sampleFiles(std::string PrepOptions::*first, std::vector<std::string> PrepOptions::*more)
{
    SettingField<PrepOptions> f;
    // Files add up over repeated calls instead of replacing each other: a, b and c leave a in
    // `first` and b, c in `more`, in the order given.
    f.set = [first, more](PrepOptions& o, const GivenSetting& g) {
        for (const std::string& file : g.files) {
            if ((o.*first).empty()) o.*first = file;
            else (o.*more).push_back(file);
        }
    };
    return f;
}

const SettingFields<PrepOptions>& prepFields()
{
    static const SettingFields<PrepOptions> fields = [] {
        SettingFields<PrepOptions> f = readSettingFields<PrepOptions>();
        f["chip"] = sampleFiles(&PrepOptions::chip, &PrepOptions::more_chip);
        f["control"] = sampleFiles(&PrepOptions::control, &PrepOptions::more_control);
        f["outdir"] = field(&PrepOptions::outdir);
        return f;
    }();
    return fields;
}

}  // namespace

std::string prepUsage() { return USAGE_HEAD + settingsHelp(PREP) + "  --help, --version\n"; }

PrepOptions parseOptions(int argc, char** argv, bool& help, bool& version)
{
    const GivenSettings given = parseSettings(PREP, argc - 1, argv + 1);
    help = given.help;
    version = given.version;
    PrepOptions o;
    applySettings(o, given, prepFields());
    // Help and version requests return before the checks, so the options are then unchecked and
    // the caller must look at the two flags first.
    if (help || version) return o;
    if (o.outdir.empty()) throw PrepError("--outdir must name a directory, not ''");
    // chooseGenome() takes --genome first, so a sizes file given with it would be ignored without
    // a word.
    if (!o.genome.empty() && !o.chrom_sizes.empty()) throw PrepError("give --genome or --chrom-sizes, not both");
    checkFormat(o.format);
    return o;
}

const char* const READ_FORMATS[] = {"auto", "bam", "bampe", "sam", "cram", "bed", nullptr};

void checkFormat(const std::string& format)
{
    // The null entry ends the loop and must stay last in READ_FORMATS; names match exactly, case
    // included.
    for (const char* const* f = READ_FORMATS; *f != nullptr; f++)
        if (format == *f) return;
    throw PrepError("--format must be auto, bam, bampe, sam, cram or bed, not '" + format + "'");
}
