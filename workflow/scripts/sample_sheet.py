"""The cohort's sample sheet: a TSV with a header naming the columns name,
chip, control and genome, optionally columns of settings (SETTINGS, and
`args`), others ignored.  Several files in one cell, separated by commas, are
pooled; an empty control cell calls the ChIP alone.  Relative paths are
taken from the sheet's own directory, so a sheet travels with its data.  The
genome is a sizes file when it names an existing file or holds a '/',
otherwise a genome name the caller knows.

Settings come from the workflow's config for every sample and from the
sheet's columns of the same names per sample; a sample's non-empty cell
wins.  `args` holds any other options of `brenvik call`, split as a shell
would split them but never run through one.  The setting mode says how a
sample is called: sharp (the default, for factors) or broad (also broad
domains, for histone marks)."""

import csv
import os
import re
import shlex
from dataclasses import dataclass

COLUMNS = ("name", "chip", "control", "genome")
NAME = re.compile(r"[A-Za-z0-9][A-Za-z0-9._-]*")  # becomes a directory and file names

# Settings by config key and column name: the option, and what its value is
# ("value" as written, "path" a file, "flag" yes/no, "mode" one of MODES, the
# option given for the second).  The caller judges values.
SETTINGS = {
    "fdr": ("--fdr", "value"),
    "fragment_length": ("--fragment-length", "value"),
    "blacklist": ("--blacklist", "path"),
    "mappable": ("--mappable", "path"),
    "format": ("--format", "value"),
    "min_mapq": ("--min-mapq", "value"),
    "max_duplicates": ("--max-duplicates", "value"),
    "window_size": ("--window-size", "value"),
    "seed": ("--seed", "value"),
    "tracks": ("--tracks", "value"),
    "swap_check": ("--swap-check", "flag"),
    "mode": ("--broad", "mode"),
}
MODES = ("sharp", "broad")
EXTRA = "args"
FLAG_WORDS = {"yes": True, "true": True, "1": True, "no": False, "false": False, "0": False}


@dataclass(frozen=True)
class Sample:
    name: str
    chip: tuple
    control: tuple
    genome: str       # a genome name, or "" when sizes is given
    sizes: str        # a chrom-sizes path, or ""
    options: tuple = ()  # brenvik call's words for the sample's settings
    files: tuple = ()    # the files those settings name


def _paths(cell, base):
    paths = [p.strip() for p in cell.split(",") if p.strip()]
    return tuple(os.path.normpath(os.path.join(base, p)) for p in paths)


def settings_words(cells, base, where):
    """The options of the settings in CELLS (SETTINGS' keys and EXTRA), in
    SETTINGS' order then EXTRA's words, and the files they name; paths are
    taken from BASE.  ValueError starts with WHERE."""
    words, files = [], []
    for key, (option, kind) in SETTINGS.items():
        value = str(cells.get(key, "")).strip()
        if not value:
            continue
        if kind == "flag":
            if value.lower() not in FLAG_WORDS:
                raise ValueError(f"{where}: {key} must be yes or no, not '{value}'")
            words += [option] if FLAG_WORDS[value.lower()] else []
        elif kind == "mode":
            if value not in MODES:
                raise ValueError(f"{where}: {key} '{value}' is not one of {', '.join(MODES)}")
            words += [option] if value == MODES[1] else []
        elif kind == "path":
            files.append(os.path.normpath(os.path.join(base, value)))
            words += [option, files[-1]]
        else:
            words += [option, value]
    return words + extra_words(cells.get(EXTRA), where), files


def extra_words(value, where):
    """EXTRA's words: a list as it is (a YAML config file's), text split as a
    shell would split it."""
    if isinstance(value, (list, tuple)):
        return [str(v) for v in value]
    try:
        return shlex.split(str(value or ""))
    except ValueError as e:
        raise ValueError(f"{where}: {EXTRA} '{value}': {e}")


def merged_settings(defaults, cells, where):
    """The config's settings with a sample's non-empty cells over them; the
    extra words of both, the sample's last (a later option wins)."""
    merged = {k: v for k, v in defaults.items() if k in SETTINGS}
    merged.update({k: v for k, v in cells.items() if k in SETTINGS and str(v or "").strip()})
    merged[EXTRA] = extra_words(defaults.get(EXTRA), "config") + extra_words(cells.get(EXTRA), where)
    return merged


def read_sample_sheet(path, reserved=(), defaults=None):
    """Samples by name, in the sheet's order; ValueError names the sheet and
    line.  Reserved names are the output directory's own entries; DEFAULTS,
    the config's settings, whose paths are taken from the current directory."""
    base = os.path.dirname(os.path.abspath(path))
    defaults = dict(defaults or {})
    # The config's own paths, made absolute here, are left alone below.
    settings_words(defaults, os.getcwd(), "config")
    for key, (_, kind) in SETTINGS.items():
        if kind == "path" and str(defaults.get(key, "")).strip():
            defaults[key] = os.path.abspath(str(defaults[key]).strip())
    samples = {}
    with open(path, newline="", encoding="utf-8") as sheet:
        rows = csv.DictReader(sheet, delimiter="\t")
        absent = [c for c in COLUMNS if c not in (rows.fieldnames or [])]
        if absent:
            raise ValueError(f"sample sheet {path}: no column '{absent[0]}' in its header line")
        for row in rows:
            where = f"sample sheet {path} line {rows.line_num}"
            cells = {c: (row[c] or "").strip() for c in COLUMNS}
            if not NAME.fullmatch(cells["name"]):
                raise ValueError(f"{where}: name '{cells['name']}' is not letters, digits, '.', '_' or '-'")
            if cells["name"] in reserved:
                raise ValueError(f"{where}: name '{cells['name']}' is taken by the workflow's own output")
            if cells["name"] in samples:
                raise ValueError(f"{where}: sample '{cells['name']}' appears twice")
            for column in ("chip", "genome"):
                if not cells[column]:
                    raise ValueError(f"{where}: no {column} for sample '{cells['name']}'")
            sheet_settings = {c: row.get(c) or "" for c in list(SETTINGS) + [EXTRA]}
            options, files = settings_words(merged_settings(defaults, sheet_settings, where), base, where)
            genome = cells["genome"]
            as_file = os.path.join(base, genome)
            is_sizes = "/" in genome or os.path.isfile(as_file)
            samples[cells["name"]] = Sample(
                name=cells["name"],
                chip=_paths(cells["chip"], base),
                control=_paths(cells["control"], base),
                genome="" if is_sizes else genome,
                sizes=os.path.normpath(as_file) if is_sizes else "",
                options=tuple(options),
                files=tuple(files),
            )
    if not samples:
        raise ValueError(f"sample sheet {path}: no samples")
    return samples


def call_arguments(sample, outdir, threads):
    """The argument vector after the binary: every file its own argument."""
    args = ["call"]
    for chip in sample.chip:
        args += ["-t", chip]
    for control in sample.control:
        args += ["-c", control]
    args += ["-g", sample.genome] if sample.genome else ["--chrom-sizes", sample.sizes]
    return args + list(sample.options) + ["-n", sample.name, "--outdir", outdir, "--threads", str(threads)]
