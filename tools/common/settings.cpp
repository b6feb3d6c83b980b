/*
 * Builds one table of settings and derives from it the parsing of a command line, the help text
 * and a tab-separated listing. A lookup filters the rows by the command's bit, so the same option
 * can carry different rules for different commands. parseSettings turns each option into a
 * GivenSetting that points at its row, checks the value against that row and, once the words are
 * used up, lets checkRequired look for what was left out. Those pointers are compared by address,
 * so the table is built once and stays unchanged afterwards.
 */
#include "settings.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "parallel.h"
#include "values.h"

// The extern declaration in settings.h gives this constant external linkage; without that include
// it would be local to this file and other files could not link to it.
const char* const BRENVIK_VERSION = BRENVIK_VERSION_TEXT;

namespace {

// The bits combine to 1 | 2 = 3, so a row marked BOTH passes the `commands & command` test for
// either command.
constexpr unsigned BOTH = PREP | CALL;
// The largest 32-bit signed integer; it also bounds --parent-pid.
constexpr long LARGEST_SEED = 2147483647;
constexpr char NO_BREAK = '\x01';  // a space the help's wrapping keeps

// A row of the table, its less common fields set by name.
struct Row {
    // The pointers in the Setting are copied as they are, so what a row is given must outlive the
    // table; string literals do.
    Setting s;
    Row(unsigned commands, const char* key, const char* option, SettingType type, const char* value_name,
        const char* help)
    {
        s.commands = commands;
        s.key = key;
        s.option = option;
        s.type = type;
        s.value_name = value_name;
        s.help = help;
        // The text a bool member is written as when false (see field in setting_fields.h), so a
        // default and an untouched flag read the same.
        if (type == SettingType::Flag) s.default_value = "0";
    }
    // Each setter returns the row itself, so that a table entry can chain the few it needs.
    Row& shortName(const char* name) { s.short_option = name; return *this; }
    Row& byDefault(std::string value) { s.default_value = std::move(value); return *this; }
    Row& byDefault(double value) { return byDefault(shortestNumber(value)); }
    // An unsigned argument would suit this overload and the double one equally well and fail to
    // compile, hence the casts of defaults::SEED in the rows.
    Row& byDefault(int value) { return byDefault(std::to_string(value)); }
    // an unset value is written as `word`, and that is the default
    Row& unsetAs(const char* word)
    {
        // Both fields get the word so that the table's default agrees with what the header shows
        // for a zero or empty member: --threads left at 0 is written "all".
        s.unset = word;
        s.default_value = word;
        return *this;
    }
    // Both ends are allowed values. A Whole row needs this call, because with the initial 0 and 0
    // wholeNumber would accept nothing but 0.
    Row& bounds(long low, long high) { s.low = low; s.high = high; return *this; }
    Row& required() { s.required = true; return *this; }
    Row& header(HeaderLine line) { s.header = line; return *this; }
    // An OptionalWord row needs this: parseSettings makes a string of it when no value follows,
    // and a null pointer there is undefined behaviour.
    Row& implies(const char* value) { s.implied = value; return *this; }
    // An empty text suppresses the brackets in the help; without it a row unset as "-" would end
    // in "[-]".
    Row& shown(const char* text) { s.shown_default = text; return *this; }
};

// Rows that share a key belong to different commands whose help, default or rules differ:
// --threads has one row for CALL and one for PREP. Their command bits must not overlap, because
// the lookups return the first row that matches.
std::vector<Setting> buildTable()
{
    using T = SettingType;
    const Row rows[] = {
        Row(BOTH, "chip", "--chip", T::Files, "FILE...", "ChIP reads: BAM, SAM, CRAM or BED (plain or gzipped); "
            "several files are pooled (required)").shortName("-t").required().shown(""),
        Row(CALL, "control", "--control", T::Files, "FILE...",
            "control reads, same formats; without one the ChIP's own flanks (5 and 25 kb, and each side's typical "
            "block over 50 kb) and genome-wide density are the background, which cannot correct open-chromatin bias, "
            "sticky spots or narrow copy-number gains")
            .shortName("-c").unsetAs("-").shown(""),
        Row(PREP, "control", "--control", T::Files, "FILE...", "control reads, same formats (required)")
            .shortName("-c").unsetAs("-").required().shown(""),
        Row(CALL, "name", "--name", T::Text, "NAME", "prefix of the output files").shortName("-n")
            .byDefault(defaults::NAME),
        Row(CALL, "outdir", "--outdir", T::Text, "DIR", "output directory").byDefault(defaults::OUTDIR)
            .shown("the current directory"),
        Row(PREP, "outdir", "--outdir", T::Text, "DIR", "the run directory to write (required)").required()
            .shown(""),
        Row(SIMULATE, "outdir", "--outdir", T::Text, "DIR", "the directory to write the data set into (required)")
            .required().shown(""),
        Row(DEMO, "outdir", "--outdir", T::Text, "DIR", "where the data, the calls and the plots go")
            .byDefault("brenvik-demo"),
        Row(BOTH, "genome", "--genome", T::Text, "NAME", "chromosome sizes of hg19, hg38, mm10 or mm39")
            .shortName("-g").unsetAs("-").shown(""),
        Row(BOTH, "chrom_sizes", "--chrom-sizes", T::Text, "FILE",
            "chromosome sizes from a two-column file, every contig listed is prepared (neither: the header of an "
            "alignment file; BED input needs one)").unsetAs("-").shown(""),
        Row(BOTH, "format", "--format", T::Word, "F",
            "auto, bam, bampe, sam, cram or bed; bampe: paired-end alignments, one fragment per proper pair "
            "(auto finds them from the flags)").shortName("-f").byDefault(defaults::FORMAT),
        Row(BOTH, "fragment_length", "--fragment-length", T::Whole, "N",
            "fragment length each read is extended to; unless given, the median of the pairs' fragments or, for "
            "single-end reads, from the strands' cross-correlation").bounds(1, 100000).unsetAs("estimate")
            .shown("estimated from the reads"),
        Row(CALL, "fdr", "--fdr", T::Fraction, "Q",
            "report regions with q-value at most Q; 1 reports every scored region").byDefault(defaults::FDR),
        Row(CALL, "pvalue", "--pvalue", T::Fraction, "P",
            "report regions with p-value at most P instead (--fdr is then not used)").shortName("-p")
            .unsetAs("-").shown("none"),
        Row(CALL, "seed", "--seed", T::Whole, "N",
            "seed of random draws; a call draws none, so its results do not depend on it")
            .bounds(0, LARGEST_SEED).byDefault(static_cast<int>(defaults::SEED)),
        Row(SIMULATE, "seed", "--seed", T::Whole, "N", "seed of the simulation: the same seed gives the same files")
            .bounds(0, LARGEST_SEED).byDefault(static_cast<int>(defaults::SEED)),
        Row(DEMO, "seed", "--seed", T::Whole, "N", "seed of the simulation and of the call")
            .bounds(0, LARGEST_SEED).byDefault(static_cast<int>(defaults::SEED)),
        Row(CALL, "threads", "--threads", T::Whole, "N",
            "threads in all: contigs side by side and the readers; the results do not depend on it")
            .bounds(1, 64).unsetAs("all").shown("all cores the process may use"),
        Row(PREP, "threads", "--threads", T::Whole, "N",
            "threads in all: decompression and the writers; the results do not depend on it")
            .bounds(1, 64).unsetAs("all").shown("all cores the process may use"),
        Row(BOTH, "window_size", "--window-size", T::Whole, "N", "window width of the background threshold")
            .bounds(1000, 100000000).byDefault(defaults::WINDOW_SIZE),
        Row(BOTH, "mappable", "--mappable", T::Text, "BED",
            "mappable regions: no call outside them, reads whose 5' base lies outside dropped").unsetAs("-")
            .shown("the whole genome"),
        Row(BOTH, "blacklist", "--blacklist", T::Text, "BED",
            "regions taken out of the mappable ones: no peak there, reads whose 5' base lies in one dropped")
            .unsetAs("-").shown("none"),
        Row(BOTH, "min_mapq", "--min-mapq", T::Whole, "N", "lowest mapping quality kept, alignments")
            .bounds(0, 255).byDefault(defaults::MIN_MAPQ),
        Row(CALL, "assay", "--assay", T::Word, "A",
            "chip, atac or cutandrun []:\n"
            "atac: each read's 5' end, or both ends of a pair, as a Tn5 insertion (+4/-5) in a window of 200 bp "
            "(--fragment-length) around it; duplicates removed: pairs one per fragment (same start and end), "
            "both its insertions kept; single-end reads one insertion per position and strand.\n"
            "cutandrun (CUT&RUN, CUT&Tag): pairs as their fragments; duplicates kept (--max-duplicates N keeps N "
            "of each fragment); the IgG control optional").byDefault(defaults::ASSAY),
        Row(CALL, "max_duplicates", "--max-duplicates", T::Whole, "N", "reads counted per position and strand; with --assay atac or cutandrun, pairs counted per fragment (same start and end)")
            .bounds(1, 1000000).unsetAs("assay")
            .shown("1; all with --assay cutandrun"),
        Row(CALL, "swap_check", "--swap-check", T::Flag, nullptr,
            "also run the pipeline with ChIP and control swapped: its calls at the cut-off estimate the false ones "
            "(about twice the work)"),
        Row(CALL, "call_summits", "--call-summits", T::Flag, nullptr,
            "a line per maximum of a peak that the reads support, each with its own summit").shown("one per peak"),
        Row(CALL, "replicates", "--replicates", T::Flag, nullptr,
            "each -t is one biological replicate: the peaks of the pooled reads that pass IDR between the "
            "replicates, with pseudo-replicates as the check; one -c for all, or one per -t in order"),
        Row(CALL, "idr", "--idr", T::Fraction, "X", "with --replicates: largest global IDR kept")
            .byDefault(defaults::IDR),
        Row(CALL, "tracks", "--tracks", T::OptionalWord, "[FORMAT]",
            "also write coverage tracks: bigwig or bedgraph (gzipped)").unsetAs("-")
            .implies("bigwig").shown("bigwig"),
        Row(CALL, "track_kinds", "--track-kinds", T::Word, "LIST",
            "which tracks, comma-separated (implies --tracks): pileup (NAME_chip, NAME_control: the ChIP pileup and "
            "the ChIP expected from the control), fe (NAME_fold_enrichment), logp (NAME_minus_log10_p), cpm "
            "(NAME_chip_cpm, NAME_control_cpm: per million counted ChIP fragments), all")
            .byDefault(defaults::TRACK_KINDS),
        Row(CALL, "keep_run", "--keep-run", T::Flag, nullptr, "keep the prepared run directory DIR/NAME_run")
            .shown("removed"),
        Row(BOTH, "allow_beyond_contig", "--allow-beyond-contig", T::Flag, nullptr,
            "drop reads past their contig's end and go on; without it more than 0.1 % of a sample's reads there "
            "(reads of another assembly) are an error").shown(""),
        Row(CALL, "broad", "--broad", T::Flag, nullptr,
            "also call broad domains (histone marks): writes NAME_peaks.broadPeak, NAME_peaks.gappedPeak and the "
            "domains in NAME_peaks.tsv").header(HeaderLine::WhenSet),
        // R's session, which a call started from R stops with.
        Row(CALL, "parent_pid", "--parent-pid", T::Whole, "PID", nullptr).bounds(1, LARGEST_SEED).unsetAs("-")
            .header(HeaderLine::Never),
    };
    // Keeps the plain Setting of each row, in the order written above; Row serves only to fill it
    // in.
    std::vector<Setting> table;
    for (const Row& row : rows) table.push_back(row.s);
    return table;
}

// Options and choices are named in either case (BED, bed), as other tools take them.
std::string lowercase(std::string text)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Converts the whole text or throws a Failure that names the option, its bounds and the text as
// typed.
long wholeNumber(const Setting& s, const std::string& text)
{
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so an older error
    // would otherwise reject a good number.
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    // Empty text needs its own test: strtol would return 0 with `end` on the terminator, and
    // --min-mapq "" would pass as 0. For "12x" `end` stops at the x, which is refused.
    if (text.empty() || *end != '\0' || errno != 0 || value < s.low || value > s.high)
        throw Failure(std::string(s.option) + " must be a whole number from " + std::to_string(s.low) + " to " +
                           std::to_string(s.high) + ", not '" + text + "'");
    return value;
}

double fraction(const Setting& s, const std::string& text)
{
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The range is tested in negated form so that "nan", which strtod accepts, fails too. Overflow
    // gives infinity and is refused as above 1; a number too small for a double becomes 0 and is
    // refused as well. Zero must not pass, since a zero member means unset.
    if (text.empty() || *end != '\0' || !(value > 0 && value <= 1))
        throw Failure(std::string(s.option) + " must be a number above 0 and at most 1, not '" + text + "'");
    return value;
}

// A lone "-" is not an option, so it can stand as a file or a value. A negative number such as
// "-5" does count as one.
bool isOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

// Expects exactly one command bit; whatever is not PREP, CALL or SIMULATE is named "demo".
const char* commandName(unsigned command)
{
    return command == PREP ? "prep" : command == CALL ? "call" : command == SIMULATE ? "simulate" : "demo";
}

// "-t/--chip FILE", as the usage names it.
std::string named(const Setting& s)
{
    std::string name = s.short_option != nullptr ? std::string(s.short_option) + "/" + s.option : s.option;
    if (s.value_name != nullptr) {
        std::string value = s.value_name;
        // "FILE..." is cut to "FILE"; the size test keeps the position given to compare from
        // wrapping below zero.
        if (value.size() > 3 && value.compare(value.size() - 3, 3, "...") == 0) value.resize(value.size() - 3);
        name += " " + value;
    }
    return name;
}

// Throws unless every required setting of the command was given.
void checkRequired(unsigned command, const std::vector<GivenSetting>& given)
{
    // Gathers all that is missing before throwing, so that one message names everything.
    std::vector<std::string> missing;
    for (const Setting& s : settingsTable()) {
        if (!(s.commands & command) || !s.required) continue;
        bool found = false;
        // Compares addresses, which works because settingFor returned a pointer into this same
        // table.
        for (const GivenSetting& g : given) found = found || g.setting == &s;
        if (!found) missing.push_back(named(s));
    }
    if (missing.empty()) return;
    std::string list;
    // Joins one name as "A", two as "A and B" and three as "A, B and C".
    for (size_t i = 0; i < missing.size(); i++)
        list += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
    throw Failure(list + (missing.size() == 1 ? " is required" : " are required"));
}

// `text` wrapped to `width` columns: the first line after `first`, the
// others indented like it; "\n" in the text starts a new line.
std::string wrapped(const std::string& first, const std::string& text, size_t width)
{
    // Later lines are indented by the full length of the label, which keeps the text in one
    // column.
    const std::string indent(first.size(), ' ');
    std::string out, line = first;
    // True while the line holds no word yet, although it already holds the label or the indent.
    bool line_empty = true;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\n') {
            out += line + "\n";
            line = indent;
            line_empty = true;
            at++;
            continue;
        }
        // Spaces are skipped here and put back one at a time before a word, so a run of them
        // shrinks to one.
        if (text[at] == ' ') {
            at++;
            continue;
        }
        size_t end = text.find_first_of(" \n", at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        // The 1 is the space before the word: at width 79 a line of 70 takes a word of 8 but not
        // one of 9. A word too long for a fresh line is placed there anyway and overruns, since
        // breaking again would gain nothing.
        if (!line_empty && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line = indent;
            line_empty = true;
        }
        line += (line_empty ? "" : " ") + word;
        line_empty = false;
        at = end;
    }
    // The last line is still pending here; for an empty text it is the label alone.
    return out + line + "\n";
}

}  // namespace

const std::vector<Setting>& settingsTable()
{
    // Built on the first call, which C++ makes safe between threads. The vector does not change
    // afterwards, so pointers to its elements hold until the program exits.
    static const std::vector<Setting> table = buildTable();
    return table;
}

const Setting* settingFor(unsigned command, const std::string& option)
{
    // The name must match in full and in case; abbreviations are not accepted.
    for (const Setting& s : settingsTable())
        if ((s.commands & command) && (option == s.option || (s.short_option != nullptr && option == s.short_option)))
            return &s;
    return nullptr;
}

const Setting* settingKeyed(unsigned command, const std::string& key)
{
    // The command bit picks among rows with the same key: "threads" gives PREP and CALL their own
    // rows and SIMULATE none.
    for (const Setting& s : settingsTable())
        if ((s.commands & command) && key == s.key) return &s;
    return nullptr;
}

GivenSettings parseSettings(unsigned command, int argc, char** argv)
{
    GivenSettings out;
    // One round per option; the branches below advance `i` past the values they consume.
    for (int i = 0; i < argc; i++) {
        std::string word = argv[i];
        // "--option=value": the value travels with the option
        std::string inline_value;
        bool has_inline = false;
        // The first "=" splits, so --name=a=b gives the value "a=b". Short options are not split.
        const size_t equals = word.find('=');
        if (word.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            inline_value = word.substr(equals + 1);
            word.resize(equals);
            has_inline = true;
        }
        // Returns before checkRequired, so help works without the required options. Words after
        // this one are not read, but a mistake before it has already thrown.
        if (word == "--help" || word == "-h" || word == "--version") {
            (word == "--version" ? out.version : out.help) = true;
            return out;
        }
        const Setting* s = settingFor(command, word);
        if (s == nullptr)
            throw Failure("unknown option or stray argument '" + word + "' (see brenvik " +
                               commandName(command) + " --help)");
        GivenSetting g{s, {}, {}, 0, 0};
        // Consulted for an OptionalWord alone: in "--tracks --broad" the next word is an option,
        // so --tracks falls back to "bigwig".
        const bool value_next = i + 1 < argc && !isOption(argv[i + 1]);
        switch (s->type) {
            case SettingType::Flag:
                // The message quotes argv[i] because `word` has already been cut at the "=".
                if (has_inline) throw Failure(word + " takes no value, not '" + std::string(argv[i]) + "'");
                break;
            case SettingType::Files:
                // An inline file does not end the list: --chip=a.bam b.bam gives two files.
                if (has_inline) g.files.push_back(inline_value);
                // every following word up to the next option is a file of the sample ("-" among them)
                while (i + 1 < argc && !isOption(argv[i + 1])) g.files.push_back(argv[++i]);
                if (g.files.empty()) throw Failure(word + " needs at least one file");
                break;
            case SettingType::OptionalWord:
                g.word = lowercase(has_inline ? inline_value : value_next ? argv[++i] : s->implied);
                break;
            default: {
                // The next word is taken even if it starts with "-", so "--seed -5" reaches
                // wholeNumber and is refused there with the bounds.
                if (!has_inline && i + 1 >= argc) throw Failure(word + " needs a value");
                const std::string value = has_inline ? inline_value : argv[++i];
                if (s->type == SettingType::Whole) g.whole = wholeNumber(*s, value);
                if (s->type == SettingType::Fraction) g.real = fraction(*s, value);
                // Text stays as typed because names and paths may depend on case.
                g.word = s->type == SettingType::Word ? lowercase(value) : value;
            }
        }
        // An option given twice leaves two entries. applySettings goes through them in order, so
        // for a member bound by field() the last one stands.
        out.given.push_back(std::move(g));
    }
    // Has to wait for the end of the words, since a required option may come anywhere among them.
    checkRequired(command, out.given);
    return out;
}

std::string settingsHelp(unsigned command)
{
    constexpr size_t LABEL_WIDTH = 28, WIDTH = 79;
    std::string out;
    for (const Setting& s : settingsTable()) {
        // A row without help, such as --parent-pid, is still parsed but not listed.
        if (!(s.commands & command) || s.help == nullptr) continue;
        std::string label = "  ";
        if (s.short_option != nullptr) label += std::string(s.short_option) + ", ";
        label += s.option;
        if (s.value_name != nullptr) label += std::string(" ") + s.value_name;
        // "  -f, --format F" has 16 characters and gets 12 spaces to reach column 28. A label over
        // 26 characters gets two spaces instead, so it does not touch its help.
        label += label.size() + 2 > LABEL_WIDTH ? "  " : std::string(LABEL_WIDTH - label.size(), ' ');
        const std::string shown = s.shown_default != nullptr ? s.shown_default
                                  : s.type == SettingType::Flag ? "off"
                                                                : s.default_value;
        // the default at the end, or where the help leaves "[]" for it, on one line
        std::string help = s.help, unbroken = shown;
        std::replace(unbroken.begin(), unbroken.end(), ' ', NO_BREAK);
        const size_t slot = help.find("[]");
        // Inserting after the "[" turns the "[]" of --assay into "[chip]" within its first line,
        // rather than after the paragraphs that follow.
        if (slot != std::string::npos) help.insert(slot + 1, unbroken);
        else if (!shown.empty()) help += " [" + unbroken + "]";
        std::string lines = wrapped(label, help, WIDTH);
        std::replace(lines.begin(), lines.end(), NO_BREAK, ' ');
        out += lines;
    }
    return out;
}

void writeSettingsTable(FILE* out)
{
    // Indexed by the value of SettingType, so the names must stay in the order of that enum and
    // grow with it.
    static const char* const TYPES[] = {"flag", "whole", "fraction", "word", "text", "files", "optional_word"};
    std::fputs("command\tkey\toption\tshort\ttype\tdefault\tlow\thigh\trequired\n", out);
    // A row shared by several commands is written once for each of them.
    for (const unsigned command : {PREP, CALL, SIMULATE, DEMO})
        for (const Setting& s : settingsTable()) {
            if (!(s.commands & command) || s.help == nullptr) continue;
            // The bounds mean something for whole numbers alone; other types get "-" in both
            // columns.
            const bool bounded = s.type == SettingType::Whole;
            // The strings made by to_string live until the end of this call, so their c_str()
            // pointers are valid while it prints.
            std::fprintf(out, "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%d\n", commandName(command), s.key, s.option,
                         s.short_option != nullptr ? s.short_option : "-", TYPES[static_cast<int>(s.type)],
                         s.default_value.empty() ? "-" : s.default_value.c_str(), bounded ? std::to_string(s.low).c_str() : "-",
                         bounded ? std::to_string(s.high).c_str() : "-", s.required ? 1 : 0);
        }
}

int usableCores(int requested)
{
    const int cores = parallel::threadsFor(0);
    // A request lowers the count but cannot raise it: 16 on 4 cores gives 4, and 0 or less gives
    // all 4.
    return requested > 0 ? std::min(requested, cores) : cores;
}
