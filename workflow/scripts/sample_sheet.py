"""The cohort's sample sheet: a TSV with a header naming the columns name,
chip, control and genome (others are ignored).  Several files in one cell,
separated by commas, are pooled.  Relative paths are taken from the sheet's
own directory, so a sheet travels with its data.  The genome is a sizes file
when it names an existing file or holds a '/', otherwise a genome name the
caller knows.  An optional column mode says how a sample is called: sharp
(the default, for factors) or broad (also broad domains, for histone
marks)."""

import csv
import os
import re
from dataclasses import dataclass

COLUMNS = ("name", "chip", "control", "genome")
MODES = ("sharp", "broad")  # the first when the sheet has no mode column or leaves it empty
NAME = re.compile(r"[A-Za-z0-9][A-Za-z0-9._-]*")  # becomes a directory and file names


@dataclass(frozen=True)
class Sample:
    name: str
    chip: tuple
    control: tuple
    genome: str       # a genome name, or "" when sizes is given
    sizes: str        # a chrom-sizes path, or ""
    mode: str = MODES[0]


def _paths(cell, base):
    paths = [p.strip() for p in cell.split(",") if p.strip()]
    return tuple(os.path.normpath(os.path.join(base, p)) for p in paths)


def read_sample_sheet(path, reserved=()):
    """Samples by name, in the sheet's order; ValueError names the sheet and
    line.  Reserved names are the output directory's own entries."""
    base = os.path.dirname(os.path.abspath(path))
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
            for column in COLUMNS[1:]:
                if not cells[column]:
                    raise ValueError(f"{where}: no {column} for sample '{cells['name']}'")
            mode = (row.get("mode") or "").strip() or MODES[0]
            if mode not in MODES:
                raise ValueError(f"{where}: mode '{mode}' is not one of {', '.join(MODES)}")
            genome = cells["genome"]
            as_file = os.path.join(base, genome)
            is_sizes = "/" in genome or os.path.isfile(as_file)
            samples[cells["name"]] = Sample(
                name=cells["name"],
                chip=_paths(cells["chip"], base),
                control=_paths(cells["control"], base),
                genome="" if is_sizes else genome,
                sizes=os.path.normpath(as_file) if is_sizes else "",
                mode=mode,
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
    if sample.mode == "broad":
        args.append("--broad")
    return args + ["-n", sample.name, "--outdir", outdir, "--threads", str(threads)]
