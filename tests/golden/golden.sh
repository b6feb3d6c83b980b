#!/usr/bin/env bash
# The whole call on a small simulated data set, every candidate reported
# (--fdr 1), against the files stored beside this script: any change of a
# score, q-value, summit, boundary or header line shows as a diff.  The
# stored files change only on purpose: rerun with --update and say why in
# the commit.
# Usage: golden.sh BRENVIK SIMDATA [--update]
set -u
brenvik=$1
simdata=$2
update=${3:-}
expected=$(cd "$(dirname "$0")" && pwd)/expected
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$simdata" --outdir "$tmp/sim" --seed 5 > /dev/null || { echo "simdata failed"; exit 1; }
"$brenvik" call -t "$tmp/sim/chip.bed.gz" -c "$tmp/sim/control.bed.gz" --chrom-sizes "$tmp/sim/genome.chrom.sizes" \
  --fragment-length 150 --fdr 1 -n golden --outdir "$tmp/out" 2> "$tmp/err" || { echo "the call failed:"; cat "$tmp/err"; exit 1; }
# The lines that name this run's paths or the build's version are not results.
grep -v -e '^# command' -e '^# version' -e "$tmp" "$tmp/out/golden_peaks.tsv" > "$tmp/out/golden_peaks.table"
files="golden_peaks.narrowPeak golden_summits.bed golden_peaks.table"
if [ "$update" = --update ]; then
  mkdir -p "$expected"
  for f in $files; do cp "$tmp/out/$f" "$expected/$f"; done
  echo "stored $files in $expected"
  exit 0
fi
failures=0
for f in $files; do
  if ! diff -u "$expected/$f" "$tmp/out/$f" > "$tmp/diff"; then
    echo "FAIL: $f differs from the stored one (first lines of the diff):"
    head -n 20 "$tmp/diff"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "all files as stored"
