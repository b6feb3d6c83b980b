// The one table of settings as both commands read it: the bounds at and on
// each side of each limit in both parsers, the structs' defaults against the
// table's, the header's lines read back to the same settings, the help
// listing every option with its default on one line, and the shapes of the
// words (=, files up to the next option, an optional value, flags).
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"
#include "prep.h"
#include "setting_fields.h"

namespace {

// The parsers take argv as main gets it, as mutable char pointers, so this keeps the strings alive
// and argv points into them. Changing `words` afterwards, or copying the struct, would leave argv
// pointing at other strings. No null entry closes argv, so a parser must go by argc().
struct Words {
    std::vector<std::string> words;
    std::vector<char*> argv;
    explicit Words(std::vector<std::string> given) : words(std::move(given))
    {
        // By reference, so that the pointers are to the stored strings and not to a loop copy.
        for (std::string& w : words) argv.push_back(w.data());
    }
    int argc() const { return static_cast<int>(argv.size()); }
};

// `extra` after the words each command needs; the error's text, or "" when parsed.
std::string callError(const std::vector<std::string>& extra, CallOptions* parsed = nullptr)
{
    // A further -t in `extra` adds to chip.bed rather than replacing it, which the tests of file
    // groups count on.
    std::vector<std::string> words = {"call", "-t", "chip.bed"};
    words.insert(words.end(), extra.begin(), extra.end());
    Words w(words);
    bool help = false, version = false;
    try {
        CallOptions o = parseCallOptions(w.argc(), w.argv.data(), help, version);
        // Reached only when nothing was thrown: after an error the caller's struct keeps what it
        // held.
        if (parsed != nullptr) *parsed = o;
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Like callError, but the preparation also needs a control and an output directory, so its base
// words supply both.
std::string prepError(const std::vector<std::string>& extra, PrepOptions* parsed = nullptr)
{
    std::vector<std::string> words = {"prep", "-t", "chip.bed", "-c", "control.bed", "--outdir", "run"};
    words.insert(words.end(), extra.begin(), extra.end());
    Words w(words);
    bool help = false, version = false;
    try {
        PrepOptions o = parseOptions(w.argc(), w.argv.data(), help, version);
        if (parsed != nullptr) *parsed = o;
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Drops the order of the lines, so two headers compare equal by key and value alone.
std::map<std::string, std::string> asMap(const std::vector<std::pair<std::string, std::string>>& lines)
{
    return {lines.begin(), lines.end()};
}

// One value given to one option; `taken` says whether the value lies within the limits.
struct BoundCase {
    const char* option;
    const char* value;
    bool taken;
    bool prep_too;  // the preparation takes the option as well
};

class Bounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(Bounds, BothParsersTakeAValueAtEachLimitAndRefuseOneBeyond)
{
    const BoundCase& c = GetParam();
    const std::string call = callError({c.option, c.value});
    EXPECT_EQ(call.empty(), c.taken) << c.option << " " << c.value << ": " << call;
    if (!c.taken) {
        // The message must name the option, so a refusal for some unrelated reason does not pass
        // as the bound at work.
        EXPECT_NE(call.find(std::string(c.option) + " must be"), std::string::npos) << call;
    }
    if (c.prep_too) {
        // Compares the whole text: both parsers accept (both empty) or refuse in the same words.
        EXPECT_EQ(prepError({c.option, c.value}), call) << c.option << " " << c.value;
    }
}

// Limits come in pairs where both sides matter: a window of 999 is refused and 1000 taken,
// 100000000 taken and 100000001 refused. The lower limit of --fdr is itself excluded, so 0 fails
// while 1 passes. "2x" and the empty value check that a number must be the whole word, and
// 2147483648 is one more than a 32-bit int holds.
INSTANTIATE_TEST_SUITE_P(Table, Bounds, ::testing::Values(
    BoundCase{"--window-size", "999", false, true}, BoundCase{"--window-size", "1000", true, true},
    BoundCase{"--window-size", "100000000", true, true}, BoundCase{"--window-size", "100000001", false, true},
    BoundCase{"--fragment-length", "0", false, true}, BoundCase{"--fragment-length", "1", true, true},
    BoundCase{"--fragment-length", "100000", true, true}, BoundCase{"--fragment-length", "100001", false, true},
    BoundCase{"--min-mapq", "-1", false, true}, BoundCase{"--min-mapq", "0", true, true},
    BoundCase{"--min-mapq", "255", true, true}, BoundCase{"--min-mapq", "256", false, true},
    BoundCase{"--threads", "0", false, true}, BoundCase{"--threads", "64", true, true},
    BoundCase{"--threads", "65", false, true}, BoundCase{"--threads", "2x", false, true},
    BoundCase{"--fdr", "0", false, false}, BoundCase{"--fdr", "1", true, false},
    BoundCase{"--fdr", "1.000001", false, false}, BoundCase{"--fdr", "", false, false},
    BoundCase{"--seed", "-1", false, false}, BoundCase{"--seed", "2147483648", false, false},
    BoundCase{"--max-duplicates", "0", false, false}, BoundCase{"--max-duplicates", "1", true, false}),
    [](const ::testing::TestParamInfo<BoundCase>& info) {
        // GoogleTest wants unique names of letters, digits and underscores: + 2 skips the dashes,
        // so "--fdr" with "1.000001" becomes fdr_1_000001, and an empty value is spelled out.
        std::string name = std::string(info.param.option + 2) + "_" + (*info.param.value ? info.param.value : "empty");
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(SettingsTable, TheStructsStartFromTheTablesDefaults)
{
    // the IDR and the kinds of track are written only with replicates and tracks
    CallOptions with;
    with.replicates = true;
    with.tracks = "bigwig";
    const auto plain = asMap(settingsOf(CallOptions{})), on = asMap(settingsOf(with));
    for (const Setting& s : settingsTable()) {
        if (!(s.commands & CALL) || s.header == HeaderLine::Never) continue;
        const auto& written = std::string(s.key) == "idr" || std::string(s.key) == "track_kinds" ? on : plain;
        // A line written only when set may be missing from the defaults; that is no mismatch.
        if (s.header == HeaderLine::WhenSet && !written.count(s.key)) continue;
        // at() throws on a missing key, so a setting that should have been written but was not
        // fails here too.
        EXPECT_EQ(written.at(s.key), s.default_value) << s.key;
    }
    const PrepOptions prep;
    for (const auto& [key, bound] : readSettingFields<PrepOptions>()) {
        const Setting* s = settingKeyed(PREP, key);
        ASSERT_NE(s, nullptr) << key;
        // Writes the field of an untouched PrepOptions as text, to compare it with the table's own
        // wording of the default.
        EXPECT_EQ(bound.written(prep, *s), s->default_value) << key;
    }
}

// A key means one thing in every command; the preparation and the call also
// start from one default (the output directory is each command's own).
TEST(SettingsTable, ASettingOfSeveralCommandsMeansTheSameInEach)
{
    for (const Setting& a : settingsTable())
        for (const Setting& b : settingsTable()) {
            // Addresses tell a row from itself; the keys are compared as text, since equal
            // literals need not share a pointer.
            if (&a == &b || std::string(a.key) != b.key) continue;
            // Commands are bits, so a common bit means two rows claim one key for the same
            // command, and a lookup by command and key would be ambiguous.
            EXPECT_EQ(a.commands & b.commands, 0u) << a.key << " twice for one command";
            EXPECT_STREQ(a.option, b.option) << a.key;
            EXPECT_EQ(a.type, b.type) << a.key;
            EXPECT_EQ(a.low, b.low) << a.key;
            EXPECT_EQ(a.high, b.high) << a.key;
            // Defaults are compared only when the two rows together cover both PREP and CALL; a
            // required setting is always given, so its default is left out.
            if (((a.commands | b.commands) & (PREP | CALL)) == (PREP | CALL) && !a.required && !b.required) {
                EXPECT_EQ(a.default_value, b.default_value) << a.key;
            }
        }
}

// The header's "key value" lines, given back as options, give the same header.
TEST(SettingsTable, TheHeaderReadsBackAsTheSameSettings)
{
    CallOptions given;
    // With the chip.bed that callError supplies, -t rep2.bed makes the second replicate. The long
    // fractions fail the round trip if the header prints too few digits.
    ASSERT_EQ(callError({"-t", "rep2.bed", "-c", "control.bed", "--replicates", "--idr", "0.0123456789012345",
                         "--fdr", "0.3333333333333333", "-p", "1e-7", "--window-size", "2500", "--seed", "7",
                         "--threads", "3", "--fragment-length", "151", "--min-mapq", "30", "--max-duplicates", "4",
                         "--assay", "ATAC", "--track-kinds", "fe,logp", "--keep-run", "-n", "x", "--outdir", "o",
                         "-g", "hg38", "--mappable", "m.bed", "--blacklist", "b.bed", "-f", "BED"},
                        &given),
              "");
    const auto header = settingsOf(given);
    std::vector<std::string> words = {"call"};
    for (const auto& [key, value] : header) {
        const Setting* s = settingKeyed(CALL, key);
        ASSERT_NE(s, nullptr) << key;
        // The word for "not given" is no value to parse back, so the option is left out.
        if (s->unset != nullptr && value == s->unset) continue;
        if (s->type == SettingType::Flag) {
            if (value != "0") words.push_back(s->option);
        } else if (key == "replicates") {
            // The header holds the number of replicates, but the option takes no value: any count
            // but 0 becomes the bare option.
            if (value != "0") words.push_back(s->option);
        } else if (s->type == SettingType::Files) {
            std::stringstream files(value);
            // One option per file, since each use of the option starts a group: two ChIP files
            // must come back as two replicates, not as one pooled set.
            for (std::string file; std::getline(files, file, ',');) words.insert(words.end(), {s->option, file});
        } else {
            words.insert(words.end(), {s->option, value});
        }
    }
    Words w(words);
    bool help = false, version = false;
    const CallOptions again = parseCallOptions(w.argc(), w.argv.data(), help, version);
    EXPECT_EQ(asMap(settingsOf(again)), asMap(header));
    EXPECT_EQ(asMap(header).at("idr"), "0.0123456789012345");
    EXPECT_EQ(asMap(header).at("replicates"), "2");
    EXPECT_EQ(asMap(header).at("tracks"), "bigwig");  // the kinds imply the tracks
}

TEST(SettingsTable, TheHelpListsEveryOptionWithItsDefaultOnOneLine)
{
    for (const unsigned command : {PREP, CALL, SIMULATE, DEMO}) {
        const std::string help = settingsHelp(command);
        for (const Setting& s : settingsTable()) {
            if (!(s.commands & command)) continue;
            // The space after an option that takes a value keeps it from matching the start of a
            // longer option's name.
            const bool listed = help.find(std::string(s.option) + (s.value_name ? " " : "")) != std::string::npos;
            // A setting without help text must stay out of the listing, so both directions are
            // checked.
            EXPECT_EQ(listed, s.help != nullptr) << s.option;
            const std::string shown = s.shown_default ? s.shown_default : s.default_value;
            if (s.help != nullptr && !shown.empty() && s.type != SettingType::Flag) {
                EXPECT_NE(help.find("[" + shown + "]"), std::string::npos) << s.option;
            }
        }
        std::stringstream lines(help);
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    }
}

TEST(SettingsWords, ValuesTravelWithTheirOptionOrAfterIt)
{
    CallOptions o;
    // A lone "-" counts as a file, --tracks followed by another option falls back to its implied
    // value, and --name=x=y is split at the first = only.
    ASSERT_EQ(callError({"--fdr=0.1", "-t", "a.bed", "-", "--tracks", "--name=x=y", "-c", "c1.bed", "c2.bed"}, &o), "");
    EXPECT_EQ(o.fdr, 0.1);
    EXPECT_EQ(o.chip, (std::vector<std::string>{"chip.bed", "a.bed", "-"}));
    // Files per -t: chip.bed alone, then a.bed with "-".
    EXPECT_EQ(o.chip_groups, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(o.control_groups, (std::vector<size_t>{2}));
    EXPECT_EQ(o.tracks, "bigwig");  // left out: the implied format
    EXPECT_EQ(o.name, "x=y");
    ASSERT_EQ(callError({"--tracks", "BEDGRAPH"}, &o), "");
    EXPECT_EQ(o.tracks, "bedgraph");

    PrepOptions p;
    ASSERT_EQ(prepError({"-t", "more.bed", "--control=c2.bed", "--threads", "4"}, &p), "");
    // The first file stays in `chip`, and those of later options go to `more_chip`; the control is
    // split the same way.
    EXPECT_EQ(p.chip, "chip.bed");
    EXPECT_EQ(p.more_chip, (std::vector<std::string>{"more.bed"}));
    EXPECT_EQ(p.more_control, (std::vector<std::string>{"c2.bed"}));
    EXPECT_EQ(p.threads, 4);
}

// `error` is the complete message, matched exactly.
struct WordsCase {
    std::vector<std::string> words;
    const char* error;
};

class WordErrors : public ::testing::TestWithParam<WordsCase> {};

TEST_P(WordErrors, NameTheOption)
{
    EXPECT_EQ(callError(GetParam().words), GetParam().error);
}

// --window is the beginning of --window-size, and must be refused rather than taken as an
// abbreviation.
INSTANTIATE_TEST_SUITE_P(Table, WordErrors, ::testing::Values(
    WordsCase{{"--keep-run=1"}, "--keep-run takes no value, not '--keep-run=1'"},
    WordsCase{{"--fdr"}, "--fdr needs a value"},
    WordsCase{{"-c"}, "-c needs at least one file"},
    WordsCase{{"--window"}, "unknown option or stray argument '--window' (see brenvik call --help)"},
    WordsCase{{"--tracks", "wig"}, "--tracks must be bigwig or bedgraph, not 'wig'"}));

TEST(SettingsWords, MissingRequiredSettingsAreNamedUnlessHelpIsAsked)
{
    Words none({"prep", "--outdir", "run"});
    bool help = false, version = false;
    try {
        parseOptions(none.argc(), none.argv.data(), help, version);
        // FAIL() records the failure and returns from the test, so a parse that wrongly succeeds
        // does not go on to the help check.
        FAIL() << "parsed without -t and -c";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "-t/--chip FILE and -c/--control FILE are required");
    }
    Words asked({"call", "--help"});
    // No -t is given here: an exception about it would escape and fail the test, so help has to
    // come before the check for required settings.
    parseCallOptions(asked.argc(), asked.argv.data(), help, version);
    EXPECT_TRUE(help);
}

}  // namespace
