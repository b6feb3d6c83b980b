"""One sample's row for the cohort's MultiQC report, taken from the '#' lines
at the top of NAME_peaks.tsv (each '# key<TAB>value')."""

import sys

# (column in the report, key in NAME_peaks.tsv, required, shown as).  The
# cross-correlation scores exist only when the fragment length was estimated; a
# figure that is missing, '-' (not measured) or 'undefined' (no ratio to take)
# is left empty rather than guessed.
COLUMNS = [
    ("Calls", "calls", True, "{:,.0f}"),
    ("FRiP", "frip", True, "{:,.4f}"),
    ("Fragment length", "fragment_length_used", True, "{:,.0f}"),
    ("NSC", "nsc", False, "{:,.3f}"),
    ("RSC", "rsc", False, "{:,.3f}"),
    ("ChIP reads", "chip_reads", False, "{:,.0f}"),
    ("ChIP fragments", "chip_fragments", True, "{:,.0f}"),
    ("Duplicates", "chip_duplicates_capped", True, "{:,.0f}"),
]

SECTION = """# id: 'brenvik_calls'
# section_name: 'Brenvik peak calls'
# description: 'Calls at the run''s FDR, fraction of ChIP fragments in peaks (FRiP), fragment length, cross-correlation scores (NSC, RSC, when the fragment length was estimated), reads, fragments and duplicates capped away, and the warnings listed above, per sample.'
# plot_type: 'table'
# pconfig:
#     id: 'brenvik_calls_table'
#     namespace: 'Brenvik'
# headers:
""" + "".join(f"#     '{column}':\n#         format: '{shown}'\n#         placement: {10 * (i + 1)}\n"
          for i, (column, _, _, shown) in enumerate(COLUMNS)) + (  # in this order, not the alphabet's
    f"#     'Warnings':\n#         format: '{{:,.0f}}'\n#         placement: {10 * (len(COLUMNS) + 1)}\n"
    "#         scale: 'OrRd'\n#         min: 0\n")


def header_values(path):
    """The key/value pairs of the '#' lines that open PATH."""
    values = {}
    with open(path, encoding="utf-8") as table:
        for line in table:
            if not line.startswith("#"):
                break
            key, sep, value = line[1:].strip().partition("\t")
            if sep:
                values[key.strip()] = value.strip()
    return values


def mqc_row(peaks_table):
    values = header_values(peaks_table)
    missing = [key for _, key, required, _ in COLUMNS if required and key not in values]
    if missing:
        raise ValueError(f"{peaks_table}: no '# {missing[0]}' line among its header lines")
    return ["" if values.get(key, "-") in ("-", "undefined") else values[key] for _, key, _, _ in COLUMNS]


def write_mqc(peaks_table, name, out_path, warnings=None):
    """The sample's row; WARNINGS, their number when known."""
    row = mqc_row(peaks_table) + ["" if warnings is None else str(warnings)]
    with open(out_path, "w", encoding="utf-8") as out:
        out.write(SECTION)
        out.write("\t".join(["Sample"] + [column for column, _, _, _ in COLUMNS] + ["Warnings"]) + "\n")
        out.write("\t".join([name] + row) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: mqc_table.py NAME_peaks.tsv NAME OUT_mqc.tsv")
    try:
        write_mqc(sys.argv[1], sys.argv[2], sys.argv[3])
    except (OSError, ValueError) as e:
        sys.exit(f"mqc_table.py: {e}")
