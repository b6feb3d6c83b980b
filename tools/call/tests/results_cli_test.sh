#!/usr/bin/env bash
# What brenvik call's files say about a run, and how it is asked: help and
# version on standard output, "--option=value" as "--option value", numbers
# written without loss, the table header's contigs and command, and the
# p-value cut-off.  Usage: results_cli_test.sh BRENVIK PREP SIMDATA
set -u
brenvik=$1
prep=$2
simdata=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$simdata" --outdir "$tmp/sim" --seed 5 > /dev/null || { echo "simdata failed"; exit 1; }
chip=$tmp/sim/chip.bed.gz
control=$tmp/sim/control.bed.gz
sizes=$tmp/sim/genome.chrom.sizes
call() { "$brenvik" call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n x --fragment-length 200 "$@" 2> "$tmp/err"; }
header() { sed -n "s/^# $1	//p" "$2/x_peaks.tsv"; }

# Help and version: asked for, so on standard output, nothing on standard error, exit 0.
# program | arguments | text expected on standard output
while IFS='|' read -r program args expected; do
  eval "set -- $args"
  "$program" "$@" > "$tmp/out" 2> "$tmp/err"
  got=$?
  [ "$got" -eq 0 ] || fail "$(basename "$program") $args: exit status $got"
  grep -qF -- "$expected" "$tmp/out" || fail "$(basename "$program") $args: standard output lacks '$expected'"
  [ -s "$tmp/err" ] && fail "$(basename "$program") $args: wrote to standard error: $(cat "$tmp/err")"
done <<ROWS
$brenvik|--help|Usage: brenvik call
$brenvik|--version|brenvik 0.
$brenvik|call --help|--pvalue P
$brenvik|call --version|brenvik 0.
$brenvik|call -t a.bed --version|brenvik 0.
$prep|--help|Usage
$prep|--version|brenvik-prep
ROWS

# The two forms of every option with a value give the same bytes.
call --outdir "$tmp/spaced" --fdr 0.01 --seed 3 --max-duplicates 2 --tracks bedgraph ||
  fail "options with spaces: $(cat "$tmp/err")"
"$brenvik" call --chip="$chip" --control="$control" --chrom-sizes="$sizes" --name=x --fragment-length=200 \
  --outdir="$tmp/joined" --fdr=0.01 --seed=3 --max-duplicates=2 --tracks=bedgraph 2> "$tmp/err" ||
  fail "options with '=': $(cat "$tmp/err")"
for f in x_peaks.narrowPeak x_summits.bed; do
  cmp -s "$tmp/spaced/$f" "$tmp/joined/$f" || fail "--option=value gives another $f"
done
[ -s "$tmp/joined/x_chip.bedGraph.gz" ] || fail "--tracks=bedgraph wrote no bedGraph"
call --outdir "$tmp/flag" --keep-run=yes && fail "--keep-run=yes accepted"
grep -qF -- "--keep-run takes no value" "$tmp/err" || fail "--keep-run=yes: $(cat "$tmp/err")"
"$prep" --chip="$chip" --control="$control" --chrom-sizes="$sizes" --outdir="$tmp/prepared" --fragment-length=200 \
  > /dev/null 2> "$tmp/err" || fail "brenvik-prep with '=': $(cat "$tmp/err")"
grep -q "^fragment_length	200$" "$tmp/prepared/manifest.tsv" || fail "brenvik-prep --fragment-length=200 not taken"

# Numbers as given and as computed, in full: a cut-off of 1e-7 stays 1e-07,
# and the narrowPeak's columns are the table's, to the last digit.
call --outdir "$tmp/strict" --fdr 1e-7 || fail "--fdr 1e-7: $(cat "$tmp/err")"
[ "$(header fdr "$tmp/strict")" = 1e-07 ] || fail "--fdr 1e-7 recorded as '$(header fdr "$tmp/strict")'"
[ "$(header cutoff "$tmp/strict")" = "q <= 1e-07" ] || fail "cut-off recorded as '$(header cutoff "$tmp/strict")'"
grep -vh '^#' "$tmp/spaced/x_peaks.tsv" | tail -n +2 | cut -f1-3,6-8 > "$tmp/table"
cut -f1-3,7-9 "$tmp/spaced/x_peaks.narrowPeak" | cmp -s - "$tmp/table" || fail "narrowPeak columns 7-9 differ from the table's"
for column in 7 8 9; do  # computed values need about 16 digits; rounding leaves 6 or fewer
  awk -F'\t' -v c="$column" '{ v = $c; sub(/e.*/, "", v) } gsub(/[0-9]/, "", v) >= 12 { n++ } END { exit !(n > NR / 2) }' \
    "$tmp/spaced/x_peaks.narrowPeak" || fail "narrowPeak column $column rounded: $(head -n 1 "$tmp/spaced/x_peaks.narrowPeak")"
done
[ "$(header library_ratio "$tmp/spaced" | wc -c)" -gt 9 ] || fail "library ratio rounded: $(header library_ratio "$tmp/spaced")"

# The header's contigs: name and length as two tab-separated fields, in the
# genome's order, no escape sequence in sight.
header contig "$tmp/spaced" | cmp -s - "$sizes" || fail "the contig lines are not the genome's: $(header contig "$tmp/spaced" | head -n 2)"
grep -qF '\t' "$tmp/spaced/x_peaks.tsv" && fail "a literal \\t in the table: $(grep -F '\t' "$tmp/spaced/x_peaks.tsv" | head -n 1)"

# The recorded command reruns by copy-paste, even into a path with a space and a $.
odd="$tmp/out dir \$HOME"
call --outdir "$odd" || fail "odd outdir: $(cat "$tmp/err")"
recorded=$(header command "$odd")
mv "$odd" "$tmp/first"
sh -c "$recorded" 2> "$tmp/err" || fail "the recorded command fails: $recorded: $(cat "$tmp/err")"
cmp -s "$tmp/first/x_peaks.narrowPeak" "$odd/x_peaks.narrowPeak" || fail "the recorded command gives other peaks: $recorded"

# A p-value cut-off in place of the FDR: the calls are the candidates at p <= P.
call --outdir "$tmp/all" --fdr 1 || fail "--fdr 1: $(cat "$tmp/err")"
for form in "-p 1e-5" "--pvalue 1e-5" "--pvalue=1e-5 --fdr 1e-9"; do
  # shellcheck disable=SC2086
  call --outdir "$tmp/p" $form || fail "$form: $(cat "$tmp/err")"
  expected=$(awk '$8 >= 5' "$tmp/all/x_peaks.narrowPeak" | cut -f1-3 | md5sum)
  [ "$(cut -f1-3 "$tmp/p/x_peaks.narrowPeak" | md5sum)" = "$expected" ] || fail "$form: not the candidates at p <= 1e-5"
  [ "$(header pvalue "$tmp/p")" = 1e-05 ] && [ "$(header cutoff "$tmp/p")" = "p <= 1e-05" ] ||
    fail "$form: header says pvalue '$(header pvalue "$tmp/p")', cutoff '$(header cutoff "$tmp/p")'"
  [ "$(header calls "$tmp/p")" -eq "$(wc -l < "$tmp/p/x_peaks.narrowPeak")" ] || fail "$form: calls not the peaks reported"
done
[ "$(wc -l < "$tmp/p/x_peaks.narrowPeak")" -gt 0 ] || fail "no call at p <= 1e-5: the check is void"
call --outdir "$tmp/p" --pvalue 0 && fail "--pvalue 0 accepted"
grep -qF -- "--pvalue must be a number above 0 and at most 1, not '0'" "$tmp/err" || fail "--pvalue 0: $(cat "$tmp/err")"

[ "$failures" -eq 0 ] || exit 1
echo "all checks passed"
