#!/usr/bin/env bash
# The cohort workflow as a lab runs it: three simulated samples (one pooled
# from two ChIP files, one kept under a directory with a space in its name),
# settings for all (config) and per sample (sheet columns), every sample's
# files, the cohort report's rows, a rerun that does nothing, and sample
# sheets that are refused with the line at fault.
# Usage: test_cohort.sh SOURCE_DIR BRENVIK SIMDATA   (exit 77: skipped)
set -u
source_dir=$1
brenvik=$2
simdata=$3
snakefile=$source_dir/workflow/Snakefile
if ! "$brenvik" call --help > /dev/null 2>&1; then
  echo "SKIP: no '$brenvik call' in this build yet, so the cohort workflow has nothing to run"
  exit 77
fi
. "$(dirname "$0")/../shell/checks.sh"
cd "$tmp" || exit 1
# workflow SHEET OUTDIR [SNAKEMAKE OPTIONS...], with the cohort's settings
# (SETTINGS, words of --config) for every sample.
SETTINGS=(fdr=0.01 "args=--max-duplicates 3")
workflow() {
  local sheet=$1 outdir=$2; shift 2
  snakemake -s "$snakefile" --config samples="$sheet" outdir="$outdir" brenvik="$brenvik" threads=2 "${SETTINGS[@]}" \
    --cores 4 "$@"
}

mkdir -p data/s1\ spaced data/s2 data/s3 data/s4
for seed in 1 2 3 4; do
  dir=data/s$seed; [ "$seed" = 1 ] && dir="data/s1 spaced"
  "$simdata" --outdir "$dir" --seed "$seed" > /dev/null || { echo "FAIL: brenvik-simdata seed $seed"; exit 1; }
done
# Paths are taken from the sheet's directory.  Settings per sample: alpha's
# FDR over the cohort's, beta's fragment length, gamma's blacklist (a path
# beside the sheet), an option of the extra words over the cohort's and the
# broad mode; beta has no control, its ChIP alone is called.
printf 'chr1\t0\t1000\n' > data/s3/blacklist.bed
printf 'name\tchip\tcontrol\tgenome\tfdr\tfragment_length\tblacklist\targs\tmode\n' > data/sheet.tsv
printf 'alpha\ts1 spaced/chip.bed.gz\ts1 spaced/control.bed.gz\ts1 spaced/genome.chrom.sizes\t0.1\t\t\t\t\n' >> data/sheet.tsv
printf 'beta\ts2/chip.bed.gz\t\t%s\t\t180\t\t\tsharp\n' "$tmp/data/s2/genome.chrom.sizes" >> data/sheet.tsv
printf 'gamma\ts3/chip.bed.gz,s4/chip.bed.gz\ts3/control.bed.gz\ts3/genome.chrom.sizes\t\t\ts3/blacklist.bed\t--max-duplicates 2\tbroad\n' \
  >> data/sheet.tsv

workflow data/sheet.tsv out > first.log 2>&1 || { fail "the workflow exited with $?"; cat first.log; }
rows=out/multiqc/cohort_multiqc_report_data/multiqc_brenvik_calls_table.txt
[ -s out/multiqc/cohort_multiqc_report.html ] || fail "no MultiQC report"
for name in alpha beta gamma; do
  dir=out/$name
  for file in "${name}_peaks.narrowPeak" "${name}_summits.bed" "${name}_peaks.tsv" "$name.log" "${name}_mqc.tsv"; do
    [ -s "$dir/$file" ] || fail "$name: no $file"
  done
  peaks=$(wc -l < "$dir/${name}_peaks.narrowPeak")
  [ "$peaks" -gt 0 ] || fail "$name: no peaks in a sample with planted enrichment"
  awk -F'\t' 'NF != 10 { exit 1 }' "$dir/${name}_peaks.narrowPeak" || fail "$name: a narrowPeak line without 10 columns"
  grep -qx "# threads	2" "$dir/${name}_peaks.tsv" || fail "$name: the job's declared threads did not reach the caller"
  # The report row (MultiQC's own parse of the sample's _mqc.tsv) counts the calls in its narrowPeak.
  column() {
    awk -F'\t' -v s="$name" -v col="$1" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == col) c = i }
                                          $1 == s && c { print $c }' "$rows"
  }
  calls=$(column Calls)
  [ "${calls%.0}" = "$peaks" ] || fail "$name: report row says '$calls' calls, its narrowPeak has $peaks"
  awk -v f="$(column FRiP)" -v l="$(column 'Fragment length')" -v d="$(column Duplicates)" \
    'BEGIN { exit !(f ~ /^[0-9.]+$/ && f > 0 && f <= 1 && l ~ /^[0-9.]+$/ && l >= 50 && l <= 1000 && d ~ /^[0-9.]+$/) }' ||
    fail "$name: report row's FRiP, fragment length or duplicates are not figures: $(grep "^$name" "$rows")"
  grep -qF "data-original-sn=\"$name\">$name</th>" out/multiqc/cohort_multiqc_report.html ||
    fail "$name: no row in the report's table"
done
grep -qF "s4/chip.bed.gz" out/gamma/gamma_peaks.tsv || fail "gamma: the second ChIP file was not pooled"
[ -s out/gamma/gamma_peaks.broadPeak ] && [ -s out/gamma/gamma_peaks.gappedPeak ] || fail "gamma: no broad domains in broad mode"
ls out/alpha out/beta | grep -q 'broadPeak' && fail "a sharp sample has broad domains"
grep -qx "# control	-" out/beta/beta_peaks.tsv || fail "beta: called with a control its sheet does not name"
# Each sample's settings as its table records them: the cohort's unless its row sets its own.
setting() { awk -F'\t' -v k="# $2" '$1 == k { print $2 }' "out/$1/$1_peaks.tsv"; }
# sample | key | value as recorded (numbers compared as numbers)
while IFS='|' read -r name key value; do
  got=$(setting "$name" "$key")
  awk -v a="$got" -v b="$value" 'BEGIN { exit !(a == b || (a + 0 == b + 0 && a ~ /^[0-9.e+-]+$/)) }' ||
    fail "$name: # $key is '$got', not '$value'"
done <<SETTINGS_ROWS
alpha|fdr|0.1
beta|fdr|0.01
gamma|fdr|0.01
beta|fragment_length_used|180
alpha|fragment_length_source|estimated
gamma|blacklist|$tmp/data/s3/blacklist.bed
gamma|max_duplicates|2
alpha|max_duplicates|3
SETTINGS_ROWS
# A changed setting of the cohort reruns the samples that take it, not the one with its own.
snakemake -s "$snakefile" -n --config samples=data/sheet.tsv outdir=out brenvik="$brenvik" threads=2 fdr=0.02 "${SETTINGS[1]}" \
  --cores 4 > changed.log 2>&1 || fail "the dry run with another FDR exited with $?"
[ "$(grep -c '^rule call:' changed.log)" = 2 ] && ! grep -q 'output: out/alpha/' changed.log ||
  fail "another cohort FDR should rerun beta and gamma only: $(grep -A3 '^rule call:' changed.log)"
[ "$(awk -F'\t' 'NR > 1' "$rows" | wc -l)" = 3 ] || fail "the report has not exactly the three samples: $(cat "$rows")"

# The report's sections that compare the samples, as MultiQC parsed and drew
# them (its data files), against each sample's own table.
python3 - "$tmp/out" <<'CHECK' || fail "the report's comparison sections"
import json, math, os, sys
out = sys.argv[1]
data = os.path.join(out, "multiqc", "cohort_multiqc_report_data")
report = open(os.path.join(out, "multiqc", "cohort_multiqc_report.html"), encoding="utf-8").read()
def header(name):
    with open(os.path.join(out, name, name + "_peaks.tsv")) as t:
        return dict(l[2:].rstrip("\n").split("\t", 1) for l in t if l.startswith("# ") and "\t" in l)
def plot_rows(plot, key=float):
    with open(os.path.join(data, f"multiqc_brenvik_{plot}_plot.txt")) as t:
        lines = [l.rstrip("\n").split("\t") for l in t]
    return {r[0]: dict(zip(map(key, lines[0][1:]), map(float, r[1:]))) for r in lines[1:]}
def section(name):
    return json.load(open(os.path.join(out, "multiqc", f"brenvik_{name}_mqc.yaml")))
problems = []
samples = {n: header(n) for n in ("alpha", "beta", "gamma")}
# Cross-correlation: the samples whose length was estimated, each marked at it.
profiles = plot_rows("cross_correlation")
if sorted(profiles) != ["alpha", "gamma"]:
    problems.append(f"profiles of {sorted(profiles)}, not alpha and gamma (beta's length was given)")
marks = sorted((b["from"] + b["to"]) / 2 for b in section("cross_correlation")["pconfig"]["xPlotBands"])
if marks != sorted(float(samples[n]["fragment_length_used"]) for n in ("alpha", "gamma")):
    problems.append(f"fragment lengths marked at {marks}")
for n in profiles:
    recorded = dict(map(float, p.split(":")) for p in samples[n]["cross_correlation"].split(","))
    top = max(recorded.values())
    if profiles[n].keys() != recorded.keys() or any(abs(profiles[n][x] - y / top) > 1e-9 for x, y in recorded.items()):
        problems.append(f"{n}: the profile drawn is not the one recorded, over its highest")
# Calls against the cut-off: every sample's grid below 1, the cut-offs used marked.
grids = plot_rows("fdr")
for n, h in samples.items():
    recorded = {-math.log10(float(x)): math.log10(1 + float(y))
                for x, y in (p.split(":") for p in h["calls_at_fdr"].split(",")) if float(x) < 1}
    if grids.get(n).keys() != recorded.keys() or any(abs(grids[n][x] - y) > 1e-9 for x, y in recorded.items()):
        problems.append(f"{n}: calls against the cut-off {grids.get(n)}, recorded {recorded}")
cuts = sorted(round((b["from"] + b["to"]) / 2, 6) for b in section("fdr")["pconfig"]["xPlotBands"])
if cuts != [1.0, 2.0]:
    problems.append(f"cut-offs marked at -log10 {cuts}, not 1 (alpha's 0.1) and 2 (the cohort's 0.01)")
# FRiP: the share in peaks, in percent.
frips = plot_rows("frip", key=str)
for n, h in samples.items():
    if abs(frips[n]["in_peaks"] - 100 * float(h["frip"])) > 1e-6:
        problems.append(f"{n}: FRiP drawn {frips[n]}, recorded {h['frip']}")
# alpha and beta have no warnings; gamma's log says what its blacklist dropped.
warned = section("warnings")["data"]
if warned.count("<td>none</td>") != 2 or "<th>gamma</th><td>ChIP: " not in warned or "reads dropped (blacklist)" not in warned:
    problems.append(f"the warnings: {warned}")
for title in ("strand cross-correlation", "calls against the FDR cut-off", "fragments in peaks"):
    if f"Brenvik: {title}" not in report:
        problems.append(f"no section '{title}' in the report")
print("\n".join(problems))
sys.exit(1 if problems else 0)
CHECK

# A rerun finds everything up to date and touches nothing.
find out -type f ! -name '*.lock' -printf '%p %T@\n' | sort > before
workflow data/sheet.tsv out > second.log 2>&1 || fail "the rerun exited with $?"
grep -q "Nothing to be done" second.log || fail "the rerun ran jobs: $(cat second.log)"
find out -type f ! -name '*.lock' -printf '%p %T@\n' | sort > after
cmp -s before after || fail "the rerun changed files: $(diff before after)"

# The README's cluster profile, with a stand-in scheduler that runs each
# submitted job script at once: only the peak calls are submitted, each with
# the threads it declares.
mkdir bin
cat > bin/sbatch <<'SBATCH'
#!/usr/bin/env bash
echo "$*" >> "$(dirname "$0")/submitted"
bash "${@: -1}" > /dev/null 2>&1
echo "Submitted batch job $$"
SBATCH
chmod +x bin/sbatch
PATH=$tmp/bin:$PATH workflow data/sheet.tsv cluster --profile "$source_dir/workflow/profiles/slurm" \
  > cluster.log 2>&1 || { fail "the workflow through the cluster profile exited with $?"; cat cluster.log; }
[ "$(grep -c -- '--job-name=brenvik-call --cpus-per-task=2 ' bin/submitted)" = 3 ] ||
  fail "the profile did not submit the three calls with their threads: $(cat bin/submitted)"
[ "$(wc -l < bin/submitted)" = 3 ] || fail "the profile submitted more than the calls: $(cat bin/submitted)"
cmp -s out/gamma/gamma_peaks.narrowPeak cluster/gamma/gamma_peaks.narrowPeak || fail "the cluster run called other peaks"
[ -s cluster/multiqc/cohort_multiqc_report.html ] || fail "no report from the cluster run"

# Bad sheets: refused before any job, naming the sheet and the line.
head=$(printf 'name\tchip\tcontrol\tgenome')
good=$(printf 'ok\ts2/chip.bed.gz\ts2/control.bed.gz\ts2/genome.chrom.sizes')
# what | sheet body after the header (\t, \n as printf reads them) | expected message
while IFS='|' read -r what body message; do
  printf "%s\n$body\n" "$head" > data/bad.tsv
  workflow data/bad.tsv bad > bad.log 2>&1 && fail "$what: the workflow ran"
  grep -qF -- "$message" bad.log || fail "$what: no '$message' in: $(tail -5 bad.log)"
  [ -e bad ] && fail "$what: made an output directory"
done <<ROWS
name twice|$good\n$good|sample sheet data/bad.tsv line 3: sample 'ok' appears twice
name with a slash|a/b\tx.bed\ty.bed\thg19|line 2: name 'a/b' is not letters
no ChIP|c\t\ty.bed\thg19|line 2: no chip for sample 'c'
the report's name|multiqc\tx.bed\ty.bed\thg19|line 2: name 'multiqc' is taken by the workflow's own output
ROWS
printf 'name\tchip\tcontrol\tgenome\tmode\nok\tx.bed\ty.bed\thg19\tnarrow\n' > data/bad.tsv
workflow data/bad.tsv bad > bad.log 2>&1 && fail "a sheet with an unknown mode ran"
grep -qF "line 2: mode 'narrow' is not one of sharp, broad" bad.log || fail "unknown mode: $(tail -5 bad.log)"
printf 'name\tchip\tcontrol\tgenome\tswap_check\nok\tx\ty\thg19\tmaybe\n' > data/bad.tsv
workflow data/bad.tsv bad > bad.log 2>&1 && fail "a sheet with a flag neither yes nor no ran"
grep -qF "sample sheet data/bad.tsv line 2: swap_check must be yes or no, not 'maybe'" bad.log ||
  fail "bad flag: $(tail -5 bad.log)"
printf 'name\tchip\tgenome\nok\tx\thg19\n' > data/bad.tsv
workflow data/bad.tsv bad > bad.log 2>&1 && fail "a sheet without a control column ran"
grep -qF "sample sheet data/bad.tsv: no column 'control'" bad.log || fail "missing column: $(tail -5 bad.log)"

# The warnings a reviewer is shown per sample, from its table and its log.
python3 - "$source_dir/workflow/scripts" <<'CHECK' || fail "the warnings of a sample"
import sys
sys.path.insert(0, sys.argv[1])
from mqc_cohort import sample_warnings
sound = {"calls": "120", "fdr": "0.05", "frip": "0.12", "nsc": "1.8", "rsc": "1.2"}
log = ["[2026-01-01 10:00:00] #2 candidate regions of 25 contigs"]
# what | header changed | log lines added | warnings expected, each as its start
cases = [
    ("sound", {}, [], []),
    ("reads on 1 of 25 contigs", {}, ["[2026-01-01 10:00:01] warning: 24 of 25 contigs hold no ChIP read: nothing "
                                     "called there"], ["24 of 25 contigs hold no ChIP read"]),
    ("ChIP like control", {}, ["[t] warning: ChIP and control look alike (correlation 0.9990)"],
     ["ChIP and control look alike"]),
    ("low FRiP", {"frip": "0.004"}, [], ["FRiP 0.004 is below 0.01"]),
    ("low NSC and RSC", {"nsc": "1.01", "rsc": "0.5"}, [], ["NSC 1.01 is below 1.05", "RSC 0.5 is below 0.8"]),
    ("scores not measured or undefined", {"nsc": "undefined", "rsc": "-"}, [], []),
    ("no calls", {"calls": "0", "frip": "0"}, [], ["no calls at FDR 0.05", "FRiP 0 is below 0.01"]),
]
bad = 0
for what, changed, lines, expected in cases:
    got = sample_warnings({**sound, **changed}, log + lines)
    if len(got) != len(expected) or not all(g.startswith(e) for g, e in zip(got, expected)):
        print(f"{what}: {got}")
        bad += 1
sys.exit(bad)
CHECK

# A peak table without the figures the report needs is refused naming it.
printf '# version\t1\nchrom\n' > short_peaks.tsv
python3 "$source_dir/workflow/scripts/mqc_table.py" short_peaks.tsv s s_mqc.tsv 2> err && fail "short table accepted"
grep -qF "short_peaks.tsv: no '# calls' line" err || fail "short table: $(cat err)"

# A figure not measured ('-', as NSC and RSC for a given fragment length) or without a ratio ('undefined') is
# an empty cell.
printf '# calls\t3\n# frip\t0.2\n# fragment_length_used\t150\n# nsc\tundefined\n# rsc\t-\n# chip_fragments\t9\n' > given_peaks.tsv
printf '# chip_duplicates_capped\t0\ncontig\tstart\n' >> given_peaks.tsv
python3 "$source_dir/workflow/scripts/mqc_table.py" given_peaks.tsv g g_mqc.tsv || fail "given table refused"
[ "$(tail -n 1 g_mqc.tsv)" = "$(printf 'g\t3\t0.2\t150\t\t\t\t9\t0\t\t\t\t\t')" ] || fail "given table's row: $(tail -n 1 g_mqc.tsv)"
# A call of replicates fills its four columns at the end.
printf '# idr_nt\t40\n# idr_np\t50\n# idr_rescue_ratio\t1.25\n# idr_self_consistency_ratio\tinf\n' > rep_peaks.tsv
cat given_peaks.tsv >> rep_peaks.tsv
python3 "$source_dir/workflow/scripts/mqc_table.py" rep_peaks.tsv r r_mqc.tsv || fail "replicates' table refused"
[ "$(tail -n 1 r_mqc.tsv)" = "$(printf 'r\t3\t0.2\t150\t\t\t\t9\t0\t40\t50\t1.25\tinf\t')" ] ||
  fail "replicates' row: $(tail -n 1 r_mqc.tsv)"

# Run from a checkout, Snakemake's own state is no untracked file of it.
if git -C "$source_dir" rev-parse --git-dir > /dev/null 2>&1; then
  git -C "$source_dir" check-ignore -q .snakemake/log || fail "a run from the checkout leaves .snakemake/ untracked"
fi

finish "cohort workflow"
