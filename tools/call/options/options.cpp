/*
 * Turns the command line of `brenvik call` into a checked CallOptions and writes the options back
 * as header lines. Both directions go through one map of fields, keyed like the settings table:
 * each field has a `set` that stores a given value and a `written` that gives its text.
 * parseCallOptions parses, applies the fields, then checks values and combinations that a single
 * field cannot judge. settingsOf later walks the same table, so it shows the options as parsing
 * left them, with defaults already filled in.
 */
#include "options.h"

#include <string>
#include <utility>
#include <vector>

#include "assay.h"
#include "failure.h"
#include "prep.h"
#include "setting_fields.h"
#include "track_kinds.h"
#include "values.h"

const char* const USAGE_HEAD =
    "Usage: brenvik call -t CHIP [CHIP...] [-c CONTROL [CONTROL...]] [--outdir DIR] [options]\n"
    "\n"
    "Calls peaks from the aligned reads of a ChIP sample against its control and\n"
    "writes NAME_peaks.narrowPeak, NAME_summits.bed, NAME_peaks.tsv and NAME.log\n"
    "into DIR.  Several files after -t or -c are pooled.\n"
    "\n"
    "Options:\n";

namespace {

// Each -t (or -c) one group of files: a replicate, or its control.
SettingField<CallOptions> sampleFiles(std::vector<std::string> CallOptions::*files,
                                      std::vector<size_t> CallOptions::*groups)
{
    SettingField<CallOptions> f;
    // Appends rather than replaces, so repeated options pool: "-t a b -t c" leaves files {a, b, c}
    // and groups {2, 1}. The group sizes must add up to the number of files, since fileGroups cuts
    // the list by them.
    f.set = [files, groups](CallOptions& o, const GivenSetting& g) {
        (o.*files).insert((o.*files).end(), g.files.begin(), g.files.end());
        (o.*groups).push_back(g.files.size());
    };
    // Files are joined with commas in the order given; with none, the table's `unset` text is used
    // if it has one.
    f.written = [files](const CallOptions& o, const Setting& s) {
        std::string joined;
        for (const std::string& file : o.*files) joined += (joined.empty() ? "" : ",") + file;
        return joined.empty() && s.unset != nullptr ? std::string(s.unset) : joined;
    };
    return f;
}

// `f`, written as "-" unless `on` holds for the options.
SettingField<CallOptions> onlyWith(SettingField<CallOptions> f, bool (*on)(const CallOptions&))
{
    // The old writer is copied out before being replaced, because the new one still calls it when
    // `on` holds.
    auto written = f.written;
    f.written = [written, on](const CallOptions& o, const Setting& s) {
        return on(o) ? written(o, s) : std::string("-");
    };
    return f;
}

// The map is built once, on the first call, and then shared read-only by parsing and by
// settingsOf. Entries assigned here replace those of the same key from readSettingFields.
const SettingFields<CallOptions>& callFields()
{
    static const SettingFields<CallOptions> fields = [] {
        SettingFields<CallOptions> f = readSettingFields<CallOptions>();
        f["chip"] = sampleFiles(&CallOptions::chip, &CallOptions::chip_groups);
        f["control"] = sampleFiles(&CallOptions::control, &CallOptions::control_groups);
        f["name"] = field(&CallOptions::name);
        f["outdir"] = field(&CallOptions::outdir);
        f["assay"] = field(&CallOptions::assay);
        f["tracks"] = field(&CallOptions::tracks);
        f["fdr"] = field(&CallOptions::fdr);
        f["pvalue"] = field(&CallOptions::pvalue);
        f["seed"] = field(&CallOptions::seed);
        f["max_duplicates"] = field(&CallOptions::max_duplicates);
        f["parent_pid"] = field(&CallOptions::parent_pid);
        f["swap_check"] = field(&CallOptions::swap_check);
        f["call_summits"] = field(&CallOptions::call_summits);
        f["keep_run"] = field(&CallOptions::keep_run);
        f["broad"] = field(&CallOptions::broad);
        // the header counts the replicates
        f["replicates"] = field(&CallOptions::replicates);
        // Writes a number where the option itself is a flag: three -t with --replicates give "3",
        // and without the flag the value is "0" however many -t there are.
        f["replicates"].written = [](const CallOptions& o, const Setting&) {
            return o.replicates ? std::to_string(o.chip_groups.size()) : std::string("0");
        };
        f["idr"] = onlyWith(field(&CallOptions::idr), [](const CallOptions& o) { return o.replicates; });
        SettingField<CallOptions> kinds = field(&CallOptions::track_kinds);
        // Giving --track-kinds alone also turns tracks on, with the value the table implies for
        // `tracks`; a format already set is kept.
        kinds.set = [](CallOptions& o, const GivenSetting& g) {
            trackKindsNamed(g.word);  // checked here, so a bad list fails before any work
            o.track_kinds = g.word;
            if (o.tracks.empty()) o.tracks = settingKeyed(CALL, "tracks")->implied;
        };
        f["track_kinds"] = onlyWith(kinds, [](const CallOptions& o) { return !o.tracks.empty(); });
        return f;
    }();
    return fields;
}

}  // namespace

std::string callUsage() { return USAGE_HEAD + settingsHelp(CALL) + "  --help, --version\n"; }

int threadsToUse(const CallOptions& o) { return usableCores(o.threads); }

CallOptions parseCallOptions(int argc, char** argv, bool& help, bool& version)
{
    // Skips argv[0], the command's name, so argc must be at least 1.
    const GivenSettings given = parseSettings(CALL, argc - 1, argv + 1);
    help = given.help;
    version = given.version;
    CallOptions o;
    applySettings(o, given, callFields());
    // Help and version return before the checks below, so a bad combination does not keep them
    // from being shown. The options returned then are unchecked.
    if (help || version) return o;
    if (!o.tracks.empty() && o.tracks != "bigwig" && o.tracks != "bedgraph")
        throw CallError("--tracks must be bigwig or bedgraph, not '" + o.tracks + "'");
    if (o.outdir.empty()) throw CallError("--outdir must name a directory, not ''");
    if (!o.genome.empty() && !o.chrom_sizes.empty()) throw CallError("give --genome or --chrom-sizes, not both");
    checkFormat(o.format);
    checkAssay(o.assay);
    // Has to follow checkAssay, since assayModel does not reject a name. From here on 0 no longer
    // occurs for the three assays: chip and atac get 1, cutandrun gets ALL_DUPLICATES, and
    // settingsOf sees that resolved value.
    if (o.max_duplicates == 0) o.max_duplicates = assayModel(o.assay, o.fragment_length).max_duplicates;
    // the IDR pairs whole peaks: a peak's several summits would pair with themselves
    if (o.replicates && o.call_summits) throw CallError("give --replicates or --call-summits, not both");
    if (o.replicates && o.broad) throw CallError("give --replicates or --broad, not both");
    // Counts -t occurrences, not files: "-t a b" is one replicate of two pooled files and is
    // refused here.
    if (o.replicates && o.chip_groups.size() < 2)
        throw CallError("--replicates needs two or more -t, one per replicate");
    // With three -t, zero, one or three -c pass, and two are refused because they could not be
    // matched to the replicates.
    if (o.replicates && o.control_groups.size() > 1 && o.control_groups.size() != o.chip_groups.size())
        throw CallError("--replicates takes one -c for every replicate or one per -t, not " +
                        std::to_string(o.control_groups.size()) + " for " + std::to_string(o.chip_groups.size()) +
                        " replicates");
    // The name is a prefix for file names, so a slash would lead into another directory and a
    // leading dot would make hidden files. The empty test comes first, before name[0] is looked
    // at.
    if (o.name.empty() || o.name.find('/') != std::string::npos || o.name[0] == '.')
        throw CallError("-n/--name must be a plain file name prefix, not '" + o.name + "'");
    // A tab or newline would split the peak files' name column and the
    // directory's marker, which lists one file a line.
    for (unsigned char c : o.name)
        if (c < 0x20 || c == 0x7f)
            throw CallError("-n/--name must not hold a tab, a newline or another control character, not '" +
                            escapedValue(o.name) + "'");
    return o;
}

// Undoes the pooling done by sampleFiles: files {a, b, c} with groups {2, 1} give {a, b} and {c}.
// The sizes must not add up to more than the files, or the iterators would run past the end; no
// groups give an empty result.
std::vector<std::vector<std::string>> fileGroups(const std::vector<std::string>& files,
                                                 const std::vector<size_t>& groups)
{
    std::vector<std::vector<std::string>> out;
    size_t first = 0;
    for (size_t size : groups) {
        out.emplace_back(files.begin() + static_cast<std::ptrdiff_t>(first),
                         files.begin() + static_cast<std::ptrdiff_t>(first + size));
        first += size;
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> settingsOf(const CallOptions& o)
{
    std::vector<std::pair<std::string, std::string>> settings;
    for (const Setting& s : settingsTable()) {
        // `commands` is a bit mask, so a setting shared with other commands passes as long as its
        // CALL bit is set. Every setting that gets past this line needs an entry under its key in
        // callFields.
        if (!(s.commands & CALL) || s.header == HeaderLine::Never) continue;
        std::string value = callFields().at(s.key).written(o, s);
        // a setting written only when set keeps the header of runs without it as it was
        if (s.header == HeaderLine::WhenSet && value == s.default_value) continue;
        settings.emplace_back(s.key, std::move(value));
    }
    return settings;
}
