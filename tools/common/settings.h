// Every setting a user gives `brenvik prep`, `call`, `simulate` or `demo`: its option,
// type, default, bounds, help and how the results' header writes it.  The
// parsers, --help (and so the manual and the completion), the header and R
// (through `brenvik describe --settings`) all read this one table.
#ifndef BRENVIK_COMMON_SETTINGS_H
#define BRENVIK_COMMON_SETTINGS_H

#include <cstdio>
#include <string>
#include <vector>

#include "failure.h"

extern const char* const BRENVIK_VERSION;

// The defaults, which the commands' option structs start from.  Zero or
// empty means the setting is unset: the table names what then happens.
namespace defaults {
constexpr const char* NAME = "brenvik";
constexpr const char* OUTDIR = ".";
constexpr const char* FORMAT = "auto";
constexpr const char* ASSAY = "chip";
constexpr const char* TRACK_KINDS = "pileup";
constexpr int FRAGMENT_LENGTH = 0;  // estimated from the reads
constexpr int WINDOW_SIZE = 100000;
constexpr int MIN_MAPQ = 0;
constexpr int THREADS = 0;         // every core the process may use
constexpr int MAX_DUPLICATES = 0;  // the assay's own
constexpr double FDR = 0.05;
constexpr double PVALUE = 0;  // none: the FDR decides
constexpr double IDR = 0.05;
constexpr unsigned SEED = 1;
}  // namespace defaults

enum SettingCommand : unsigned { PREP = 1u, CALL = 2u, SIMULATE = 4u, DEMO = 8u };

enum class SettingType {
    Flag,          // no value
    Whole,         // a whole number within [low, high]
    Fraction,      // a number above 0 and at most 1
    Word,          // a choice, in either case (the command knows the choices)
    Text,          // a name or a path, as given
    Files,         // one or more paths, up to the next option
    OptionalWord,  // a Word that may be left out: then `implied`
};

// Whether the results' header carries the setting.
enum class HeaderLine { Always, WhenSet, Never };

struct Setting {
    unsigned commands = 0;               // SettingCommand bits
    const char* key = nullptr;           // the header's key and R's argument name
    const char* option = nullptr;        // "--window-size"
    const char* short_option = nullptr;  // "-t"; nullptr: none
    SettingType type = SettingType::Flag;
    const char* value_name = nullptr;    // "N", "FILE..."; nullptr for a flag
    std::string default_value;           // as the header writes it
    const char* unset = nullptr;         // written for a zero or empty value; nullptr: written as it is
    long low = 0, high = 0;              // Whole: the bounds
    bool required = false;
    HeaderLine header = HeaderLine::Always;
    const char* implied = nullptr;        // OptionalWord: the value when left out
    const char* shown_default = nullptr;  // --help's brackets; nullptr: `default_value`; "": none
    const char* help = nullptr;           // wrapped by --help; "\n" starts a line; nullptr: not listed
};

// Every setting of either command, in the order of the header and the help.
const std::vector<Setting>& settingsTable();
// The command's setting named `option` (long or short); nullptr: none.
const Setting* settingFor(unsigned command, const std::string& option);
// The command's setting of that header key; nullptr: none.
const Setting* settingKeyed(unsigned command, const std::string& key);

// One option as given, checked against the table: `word` is a Word's
// (lowercased), a Text's or an OptionalWord's value, `files` the Files',
// `whole` and `real` the numbers.
struct GivenSetting {
    const Setting* setting;
    std::string word;
    std::vector<std::string> files;
    long whole = 0;
    double real = 0;
};

struct GivenSettings {
    std::vector<GivenSetting> given;  // in the order given
    bool help = false, version = false;
};

// The words after the command's name, "--option value" or "--option=value".
// Throws Failure naming the option and value; a required setting
// missing is an error unless --help or --version came first.
GivenSettings parseSettings(unsigned command, int argc, char** argv);

// The "Options:" lines of the command's --help, wrapped to 79 columns.
std::string settingsHelp(unsigned command);

// The table as tab-separated lines with a header line, for R and the tests.
void writeSettingsTable(FILE* out);

// The threads to use: one per core this process may run on (a process
// confined to two cores uses two), at most `requested` when above 0.
int usableCores(int requested);

#endif
