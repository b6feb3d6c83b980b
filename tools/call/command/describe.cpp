/*
 * Prints a fixed sequence of key and value lines, gathering constants and tables from several
 * headers so that nothing is spelled out a second time here. A key with several values, such as
 * read_format, is repeated on one line per value.
 */
#include "describe.h"

#include "call.h"
#include "genome.h"
#include "layout.h"
#include "options.h"
#include "outdir.h"
#include "prep.h"
#include "values.h"

namespace {

void line(FILE* out, const char* key, const std::string& value)
{
    // Only the value is escaped; the key goes out raw, so it must hold no tab or newline.
    std::fprintf(out, "%s\t%s\n", key, escapedValue(value).c_str());
}

}  // namespace

void describe(FILE* out)
{
    line(out, "version", BRENVIK_VERSION);
    line(out, "output_marker", MARKER_NAME);
    line(out, "output_marker_first_line", MARKER_FIRST_LINE);
    line(out, "output_marker_commit", std::string(MARKER_COMMIT_KEY) + " " + COMMIT_WRITING + " " + COMMIT_DONE);
    line(out, "output_lock", LOCK_NAME);
    line(out, "staging_prefix", TEMP_PREFIX);
    for (const std::string& suffix : callFileSuffixes()) line(out, "call_file_suffix", suffix);
    line(out, "run_directory_magic", layout::MAGIC);
    line(out, "run_directory_version", std::to_string(layout::VERSION));
    for (const char* file : layout::TOP_FILES) line(out, "run_directory_file", file);
    for (const layout::ContigFolder& folder : layout::CONTIG_FOLDERS)
        line(out, "run_directory_contig_folder", std::string(folder.name) + " " + folder.suffix);
    line(out, "run_directory_contig_columns", layout::CONTIGS_HEADER);
    for (const char* const* f = READ_FORMATS; *f != nullptr; f++) line(out, "read_format", *f);
    // The table ends at an entry whose name is null, whereas READ_FORMATS ends at a null pointer.
    for (const BuiltinGenome* g = BUILTIN_GENOMES; g->name != nullptr; g++) line(out, "genome", g->name);
}
