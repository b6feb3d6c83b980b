"""Scores a caller's narrowPeak against the simulator's truth and prints the
benchmark's tables.  The truth's features (planted regions and artefacts) never
overlap one another, so per contig they are sorted by start and by end alike."""
import bisect
import statistics

PLANTED = ("sharp", "broad")
ARTEFACTS = ("gain", "bump", "pileup")


class Feature:
    __slots__ = ("start", "end", "kind", "third", "centre")

    def __init__(self, start, end, kind, third, centre):
        self.start, self.end, self.kind, self.third, self.centre = start, end, kind, third, centre


def read_truth(path):
    """{contig: (starts, features)} with features sorted by start."""
    by_contig = {}
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                continue
            chrom, start, end, kind, _strength, third, centre, _fragments = line.split("\t")
            by_contig.setdefault(chrom, []).append(Feature(int(start), int(end), kind, int(third), int(centre)))
    truth = {}
    for chrom, features in by_contig.items():
        features.sort(key=lambda x: x.start)
        truth[chrom] = ([x.start for x in features], features)
    return truth


def read_contigs(path):
    with open(path) as f:
        return {line.split()[0] for line in f if line.strip()}


def read_calls(path):
    """(chrom, start, end, summit, -log10 p) per narrowPeak line; a summit
    offset of -1 means none was given, and the middle stands for it."""
    calls = []
    with open(path) as f:
        for line in f:
            if not line.strip() or line.startswith(("#", "track", "browser")):
                continue
            col = line.rstrip("\n").split("\t")
            start, end, offset = int(col[1]), int(col[2]), int(col[9])
            summit = start + offset if offset >= 0 else (start + end) // 2
            calls.append((col[0], start, end, summit, float(col[7])))
    return calls


def overlapping(truth, chrom, start, end):
    """The features of `chrom` that overlap [start, end)."""
    if chrom not in truth:
        return []
    starts, features = truth[chrom]
    i = bisect.bisect_left(starts, end) - 1
    hits = []
    while i >= 0 and features[i].end > start:
        hits.append(features[i])
        i -= 1
    return hits


def share_with(calls, others):
    """The fraction of `calls` that overlap any of `others` (which may overlap
    one another: the running maximum of their ends answers for all before)."""
    index = {}
    for chrom, start, end, _summit, _p in sorted(others):
        starts, max_ends = index.setdefault(chrom, ([], []))
        starts.append(start)
        max_ends.append(max(end, max_ends[-1]) if max_ends else end)
    shared = 0
    for chrom, start, end, _summit, _p in calls:
        starts, max_ends = index.get(chrom, ([], []))
        i = bisect.bisect_left(starts, end) - 1
        shared += i >= 0 and max_ends[i] > start
    return shared / len(calls) if calls else float("nan")


def truth_summary(truth):
    counts = {}
    for _starts, features in truth.values():
        for x in features:
            counts[x.kind] = counts.get(x.kind, 0) + 1
    return counts


def score(calls, truth, contigs):
    """Counts and rates of one call set; see format_table for their meaning."""
    hit_by = {}  # planted feature -> strongest call on it (by -log10 p)
    summit_on = set()  # planted features holding the summit of a call
    true_calls = 0
    artefact_calls = {k: 0 for k in ARTEFACTS}
    for chrom, start, end, summit, p in calls:
        summit_on.update(overlapping(truth, chrom, summit, summit + 1))
        hits = overlapping(truth, chrom, start, end)
        planted = [x for x in hits if x.kind in PLANTED]
        if planted:
            true_calls += 1
            for x in planted:
                if x not in hit_by or p > hit_by[x][1]:
                    hit_by[x] = (summit, p)
        else:
            for kind in {x.kind for x in hits}:
                artefact_calls[kind] += 1
    planted = [x for _s, features in truth.values() for x in features if x.kind in PLANTED]
    n = len(calls)

    def recall(selected):
        selected = list(selected)
        return sum(1 for x in selected if x in hit_by) / len(selected) if selected else float("nan")

    distances = [abs(hit_by[x][0] - x.centre) for x in planted if x.kind == "sharp" and x in hit_by]
    # Close pairs (sharp regions whose truth intervals touch), both found: told
    # apart when each holds a call's summit of its own.
    pairs = [(a, b) for _s, features in truth.values() for a, b in zip(features, features[1:])
             if a.kind == b.kind == "sharp" and a.end == b.start and a in hit_by and b in hit_by]
    apart = sum(1 for a, b in pairs if a in summit_on and b in summit_on)
    # A peak's lines (one per summit) share its extent: each peak counts once.
    widths = [end - start for _c, start, end in {(c, start, end) for c, start, end, _s, _p in calls}]
    planted_widths = [x.end - x.start for x in planted if x.kind == "sharp"]
    return {
        "calls": n,
        "precision": true_calls / n if n else float("nan"),
        "fdr": (n - true_calls) / n if n else float("nan"),
        "found": len(hit_by),
        "planted": len(planted),
        "recall": recall(planted),
        "recall_sharp": recall(x for x in planted if x.kind == "sharp"),
        "recall_broad": recall(x for x in planted if x.kind == "broad"),
        "recall_third": [recall(x for x in planted if x.third == t) for t in (1, 2, 3)],
        "artefacts": artefact_calls,
        "summit_bp": statistics.median(distances) if distances else float("nan"),
        "pairs_found": len(pairs),
        "pairs_apart": apart / len(pairs) if pairs else float("nan"),
        "width_bp": statistics.median(widths) if widths else float("nan"),
        "planted_width_bp": statistics.median(planted_widths) if planted_widths else float("nan"),
        "foreign_contigs": len({c[0] for c in calls} - contigs),
    }


def fmt(value, digits=3):
    if isinstance(value, str):
        return value
    if isinstance(value, int):
        return str(value)
    if value != value:  # NaN
        return "-"
    return f"{value:.{digits}f}"


ROWS = [  # label, how to get the figure from a score
    ("calls", lambda r: r["calls"]),
    ("precision", lambda r: r["precision"]),
    ("observed FDR", lambda r: r["fdr"]),
    ("recall", lambda r: r["recall"]),
    ("  weakest third", lambda r: r["recall_third"][0]),
    ("  middle third", lambda r: r["recall_third"][1]),
    ("  strongest third", lambda r: r["recall_third"][2]),
    ("  sharp", lambda r: r["recall_sharp"]),
    ("  broad", lambda r: r["recall_broad"]),
    ("calls in gains", lambda r: r["artefacts"]["gain"]),
    ("calls in bumps", lambda r: r["artefacts"]["bump"]),
    ("calls in pileups", lambda r: r["artefacts"]["pileup"]),
    ("summit distance bp", lambda r: fmt(r["summit_bp"], 0)),
    ("close pairs told apart", lambda r: r.get("pairs_apart", float("nan"))),
    ("median width bp", lambda r: fmt(r.get("width_bp", float("nan")), 0)),
    ("  planted sharp", lambda r: fmt(r.get("planted_width_bp", float("nan")), 0)),
    ("in the other's calls", lambda r: r.get("shared", float("nan"))),
    ("wall time s", lambda r: fmt(r["seconds"], 1)),
]

ASSEMBLY_ROWS = [
    ("planted found", lambda r: f"{r['found']}/{r['planted']}"),
    ("  fraction", lambda r: r["recall"]),
    ("calls", lambda r: r["calls"]),
    ("calls on a planted peak", lambda r: r["precision"]),
    ("contigs not in input", lambda r: r["foreign_contigs"]),
    ("in the other's calls", lambda r: r.get("shared", float("nan"))),
    ("wall time s", lambda r: fmt(r["seconds"], 1)),
]

LEGEND = """precision: calls overlapping a planted region / calls; observed FDR: calls overlapping none / calls;
recall: planted regions overlapped by a call (thirds by strength within sharp and broad); calls in an
artefact: calls on a gain, bump or pileup and on no planted region; summit distance: median over hit
sharp regions of |summit of the strongest call on it - planted centre|; close pairs told apart: of the
pairs of touching sharp regions both hit, those where each holds a call's summit; median width: of the
peaks (lines of one extent once), and of the planted sharp regions; in the other's calls: calls
overlapping a call of the other caller / calls."""


def legend():
    return LEGEND


def format_table(table, callers, assemblies=False, rows=None):
    rows = rows or (ASSEMBLY_ROWS if assemblies else ROWS)
    width = 10
    label_width = max(len(label) for label, _ in rows + [("planted sharp/broad", None)]) + 2
    # One block of columns per scenario, one column per caller in it.
    block = max([width * max(1, len(callers))] + [len(row["scenario"]) + 2 for row in table]) + 2

    def line(label, cells_of_row):
        return (label.ljust(label_width) + "".join(cells_of_row(row).ljust(block) for row in table)).rstrip()

    lines = [line("", lambda row: row["scenario"]),
             line("", lambda row: "".join(who.ljust(width) for who in callers)),
             line("planted sharp/broad", lambda row: "{}/{}".format(row["truth"].get("sharp", 0),
                                                                    row["truth"].get("broad", 0)))]
    compared = any("shared" in row[who] for row in table for who in callers)
    for label, get in rows:
        if label == "in the other's calls" and not compared:
            continue
        lines.append(line(label, lambda row: "".join(
            ("failed" if "error" in row[who] else fmt(get(row[who]))).ljust(width) for who in callers)))
    for row in table:
        for who in callers:
            if "error" in row[who]:
                lines.append(f"{row['scenario']} {who}: {row[who]['error']}")
    return "\n".join(lines)


# Histone domains: the calls are whole domains, so the figures are about
# extent as well as presence.

def read_domains(path):
    """(chrom, start, end) per line of a broadPeak (or any BED)."""
    calls = []
    with open(path) as f:
        for line in f:
            if not line.strip() or line.startswith(("#", "track", "browser")):
                continue
            col = line.split("\t", 3)
            calls.append((col[0], int(col[1]), int(col[2])))
    return calls


def merged(calls):
    """{chrom: [(start, end)]}, sorted, overlaps joined, so no base counts twice."""
    out = {}
    for chrom, start, end in sorted(calls):
        spans = out.setdefault(chrom, [])
        if spans and start <= spans[-1][1]:
            spans[-1] = (spans[-1][0], max(spans[-1][1], end))
        else:
            spans.append((start, end))
    return out


def score_domains(calls, truth):
    """Precision and recall over domains and over bases, calls per found
    domain and calls in artefacts; see DOMAIN_LEGEND."""
    per_domain = {}  # planted domain -> calls on it
    reach = {}  # planted domain -> (first start, last end) of the calls on it
    true_calls = 0
    artefact_calls = {k: 0 for k in ARTEFACTS}
    for chrom, start, end in calls:
        hits = overlapping(truth, chrom, start, end)
        planted = [x for x in hits if x.kind in PLANTED]
        true_calls += bool(planted)
        for x in planted:
            per_domain[x] = per_domain.get(x, 0) + 1
            first, last = reach.get(x, (start, end))
            reach[x] = (min(first, start), max(last, end))
        if not planted:
            for kind in {x.kind for x in hits}:
                artefact_calls[kind] += 1
    planted_bases = sum(x.end - x.start for _s, features in truth.values() for x in features if x.kind in PLANTED)
    called_bases = inside = 0
    for chrom, spans in merged(calls).items():
        for start, end in spans:
            called_bases += end - start
            inside += sum(min(end, x.end) - max(start, x.start)
                          for x in overlapping(truth, chrom, start, end) if x.kind in PLANTED)
    planted = [x for _s, features in truth.values() for x in features if x.kind in PLANTED]
    counts = list(per_domain.values())
    # each found domain's two edges: how far its calls' outer ends lie from them
    edges = sorted(abs(e) for x, (first, last) in reach.items() for e in (first - x.start, last - x.end))
    n = len(calls)
    nan = float("nan")

    def recall(selected):
        selected = list(selected)
        return sum(1 for x in selected if x in per_domain) / len(selected) if selected else nan

    return {
        "calls": n,
        "precision": true_calls / n if n else nan,
        "recall": recall(planted),
        "recall_third": [recall(x for x in planted if x.third == t) for t in (1, 2, 3)],
        "bp_recall": inside / planted_bases if planted_bases else nan,
        "bp_precision": inside / called_bases if called_bases else nan,
        "calls_per_domain_median": statistics.median(counts) if counts else nan,
        "calls_per_domain_mean": statistics.mean(counts) if counts else nan,
        "edge_median": statistics.median(edges) if edges else nan,
        "edge_p90": edges[int(0.9 * (len(edges) - 1))] if edges else nan,
        "artefacts": artefact_calls,
    }


DOMAIN_ROWS = [
    ("calls", lambda r: r["calls"]),
    ("precision", lambda r: r["precision"]),
    ("recall", lambda r: r["recall"]),
    ("  weakest third", lambda r: r["recall_third"][0]),
    ("  middle third", lambda r: r["recall_third"][1]),
    ("  strongest third", lambda r: r["recall_third"][2]),
    ("bp recall", lambda r: r["bp_recall"]),
    ("bp precision", lambda r: r["bp_precision"]),
    ("calls per domain, median", lambda r: fmt(r["calls_per_domain_median"], 1)),
    ("calls per domain, mean", lambda r: fmt(r["calls_per_domain_mean"], 2)),
    ("edge error bp, median", lambda r: fmt(r["edge_median"], 0)),
    ("  90th percentile", lambda r: fmt(r["edge_p90"], 0)),
    ("calls in gains", lambda r: r["artefacts"]["gain"]),
    ("calls in bumps", lambda r: r["artefacts"]["bump"]),
    ("calls in pileups", lambda r: r["artefacts"]["pileup"]),
    ("wall time s", lambda r: fmt(r["seconds"], 1)),
]

DOMAIN_LEGEND = """precision: calls overlapping a planted domain / calls; recall: planted domains overlapped by a call
(thirds by fold); bp recall: planted bases inside calls / planted bases; bp precision: called bases inside
planted domains / called bases; calls per domain: calls overlapping each found domain (median, mean);
edge error: of each found domain's two ends, the distance to the outer end of the calls on it;
calls in an artefact: calls on a gain, bump or pileup and on no planted domain."""
