"""The cohort's sections of the MultiQC report beyond its table, as MultiQC's
custom content (one *_mqc.yaml file each), from every sample's NAME_peaks.tsv
and NAME.log: the warnings per sample, the strands' cross-correlation with
each sample's fragment length marked, the calls against the FDR cut-off with
each run's cut-off marked, and the fraction of fragments in peaks."""

import html
import json
import math
import os
import sys

from mqc_table import header_values

# Quality figures below which a sample is warned about: (key, lowest sound
# value, what a reviewer reads).  Common limits for transcription factors.
LIMITS = [
    ("frip", 0.01, "FRiP {value} is below {limit}: few fragments lie in peaks"),
    ("nsc", 1.05, "NSC {value} is below {limit}: the strands barely correlate at the fragment length"),
    ("rsc", 0.8, "RSC {value} is below {limit}: the fragment peak is weak against the read-length one"),
]
# The log's own warnings (contigs without reads, reads dropped, ChIP like its
# control, ...) are taken as they are.
LOG_WARNING = "] warning: "
# The section files, as the workflow declares them.
SECTION_FILES = ["brenvik_warnings_mqc.yaml", "brenvik_cross_correlation_mqc.yaml", "brenvik_fdr_mqc.yaml",
                 "brenvik_frip_mqc.yaml"]
PALETTE = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22",
           "#17becf"]


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None  # '-' (not measured), 'undefined', or absent


def pairs(text):
    """'x:y,x:y' as {x: y}; empty for '-' or an absent record."""
    out = {}
    for pair in (text or "").split(","):
        x, sep, y = pair.partition(":")
        if sep and number(x) is not None and number(y) is not None:
            out[number(x)] = number(y)
    return out


def sample_warnings(values, log_lines):
    """What a reviewer should look at in one sample, in plain words."""
    said = [line.split(LOG_WARNING, 1)[1].strip() for line in log_lines if LOG_WARNING in line]
    calls = number(values.get("calls"))
    if calls == 0:
        fdr = number(values.get("fdr"))
        said.append(f"no calls at FDR {fdr:g}" if fdr is not None else "no calls")
    for key, limit, text in LIMITS:
        value = number(values.get(key))
        if value is not None and value < limit:
            said.append(text.format(value=f"{value:.3g}", limit=f"{limit:g}"))
    return said


def read_sample(name, peaks_table, log_path):
    values = header_values(peaks_table)
    with open(log_path, encoding="utf-8", errors="replace") as log:
        warnings = sample_warnings(values, log.readlines())
    return {"name": name, "values": values, "warnings": warnings}


def mark(value, color, half_width):
    """A narrow band at VALUE: drawn alike in MultiQC's interactive and flat
    (image) plots, which know no plot lines."""
    return {"from": value - half_width, "to": value + half_width, "color": color}


def sections(samples):
    """The section files' contents by file name (SECTION_FILES)."""
    colors = {s["name"]: PALETTE[i % len(PALETTE)] for i, s in enumerate(samples)}
    out = {}

    rows = "".join(
        f"<tr><th>{html.escape(s['name'])}</th>"
        f"<td>{'<br>'.join(map(html.escape, s['warnings'])) if s['warnings'] else 'none'}</td></tr>"
        for s in samples)
    out["brenvik_warnings_mqc.yaml"] = {
        "id": "brenvik_warnings", "section_name": "Brenvik: warnings per sample", "plot_type": "html",
        "description": f"{sum(bool(s['warnings']) for s in samples)} of {len(samples)} samples have warnings: "
                       "the call's own (contigs without reads, reads dropped, ChIP like its control) and "
                       + ", ".join(f"{k.upper() if k != 'frip' else 'FRiP'} below {limit:g}" for k, limit, _ in LIMITS)
                       + ".",
        "data": f"<table class='table table-condensed'><tr><th>Sample</th><th>Warnings</th></tr>{rows}</table>"}

    # Each profile over its own highest value: deep and shallow samples differ
    # tenfold in correlation, and the shapes are what is compared (NSC and
    # RSC in the table hold the heights).
    profiles = {s["name"]: pairs(s["values"].get("cross_correlation")) for s in samples}
    profiles = {name: {x: y / max(p.values()) for x, y in p.items()} for name, p in profiles.items()
                if p and max(p.values()) > 0}
    lengths = {s["name"]: number(s["values"].get("fragment_length_used")) for s in samples}
    out["brenvik_cross_correlation_mqc.yaml"] = {
        "id": "brenvik_cross_correlation", "section_name": "Brenvik: strand cross-correlation",
        "plot_type": "linegraph",
        "description": "Correlation of the two strands' read starts against the shift between them, over each "
                       "sample's highest; the band "
                       "in each sample's colour marks the fragment length it was estimated at (" +
                       ", ".join(f"{n} {lengths[n]:g} bp" for n in profiles if lengths[n] is not None) +
                       "). A sound ChIP has its highest broad peak there. Samples with a given fragment length "
                       "have no profile"
                       + (f" ({', '.join(sorted(set(lengths) - set(profiles)))})" if set(lengths) - set(profiles)
                          else "") + ".",
        "pconfig": {"id": "brenvik_cross_correlation_plot", "title": "Brenvik: strand cross-correlation",
                    "xlab": "shift of the reverse strand (bp)", "ylab": "correlation / its highest",
                    "colors": colors, "tt_label": "{point.x} bp: {point.y:.4f}",
                    "xPlotBands": [mark(lengths[n], colors[n], 2) for n in profiles if lengths[n] is not None]},
        "data": profiles}

    grids = {s["name"]: pairs(s["values"].get("calls_at_fdr")) for s in samples}
    cutoffs = {}
    for s in samples:
        fdr = number(s["values"].get("fdr"))
        if fdr is not None:
            cutoffs.setdefault(fdr, []).append(s["name"])
    # On -log10 of the cut-off and log10(1 + calls), as flat plots have no log
    # axis and samples differ a thousandfold in calls; without the cut-off 1,
    # which holds every candidate and would flatten the rest.
    out["brenvik_fdr_mqc.yaml"] = {
        "id": "brenvik_fdr", "section_name": "Brenvik: calls against the FDR cut-off", "plot_type": "linegraph",
        "description": "Calls each sample would report at each FDR cut-off (q-value), from 0.5 on the left to "
                       "1e-5 on the right; the grey band marks the cut-off of the runs (" +
                       "; ".join(f"{fdr:g}: {', '.join(names)}" for fdr, names in sorted(cutoffs.items())) +
                       "); 1, 2, 3, 4 on the calls' axis are about 10, 100, 1,000, 10,000 calls. A curve that "
                       "falls steeply to the right holds many weak calls.",
        "pconfig": {"id": "brenvik_fdr_plot", "title": "Brenvik: calls against the FDR cut-off",
                    "xlab": "-log10 FDR cut-off", "ylab": "log10(1 + calls)", "colors": colors, "ymin": 0,
                    "tt_label": "-log10 FDR {point.x:.1f}: log10(1 + calls) {point.y:.2f}",
                    "xPlotBands": [mark(-math.log10(fdr), "#cccccc", 0.04) for fdr in sorted(cutoffs) if fdr > 0]},
        "data": {name: {-math.log10(x): math.log10(1 + y) for x, y in grid.items() if 0 < x < 1}
                 for name, grid in grids.items() if grid}}

    frips = {s["name"]: number(s["values"].get("frip")) for s in samples}
    out["brenvik_frip_mqc.yaml"] = {
        "id": "brenvik_frip", "section_name": "Brenvik: fragments in peaks (FRiP)", "plot_type": "bargraph",
        "description": f"Share of each sample's ChIP fragments that lie in its peaks; below {LIMITS[0][1]:g} "
                       "(1 %) is warned about.",
        "pconfig": {"id": "brenvik_frip_plot", "title": "Brenvik: fragments in peaks", "ylab": "% of fragments",
                    "cpswitch": False, "ymax": 100, "tt_decimals": 2},
        "categories": {"in_peaks": {"name": "in peaks", "color": "#1f77b4"},
                       "outside": {"name": "outside peaks", "color": "#dddddd"}},
        "data": {name: {"in_peaks": 100 * f, "outside": 100 * (1 - f)} for name, f in frips.items() if f is not None}}
    return out


def write_sections(samples, out_dir):
    """Writes the section files into OUT_DIR; gives their paths."""
    paths = []
    for file_name, content in sections(samples).items():
        path = os.path.join(out_dir, file_name)
        with open(path, "w", encoding="utf-8") as out:
            json.dump(content, out, indent=1)  # JSON is YAML, and needs no YAML library
            out.write("\n")
        paths.append(path)
    return paths


if __name__ == "__main__":
    # mqc_cohort.py OUT_DIR NAME PEAKS_TSV LOG [NAME PEAKS_TSV LOG ...]
    if len(sys.argv) < 5 or (len(sys.argv) - 2) % 3:
        sys.exit("usage: mqc_cohort.py OUT_DIR NAME NAME_peaks.tsv NAME.log [...]")
    try:
        args = sys.argv[2:]
        write_sections([read_sample(*args[i:i + 3]) for i in range(0, len(args), 3)], sys.argv[1])
    except (OSError, ValueError) as e:
        sys.exit(f"mqc_cohort.py: {e}")
