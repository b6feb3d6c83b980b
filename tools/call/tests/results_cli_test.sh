#!/usr/bin/env bash
# What brenvik call's files say about a run, and how it is asked: help and
# version on standard output, "--option=value" as "--option value", numbers
# written without loss, the table header's contigs and command, and the
# p-value cut-off.  Usage: results_cli_test.sh BRENVIK PREP SIMDATA
set -u
brenvik=$1
prep=$2
simdata=$3
. "$(dirname "$0")/../../../tests/shell/checks.sh"

simulated "$simdata"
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
$brenvik|prep --help|--window-size N
$brenvik|simulate --help|--seed N
$brenvik|describe --settings|prep	window_size	--window-size	-	whole	100000	1000	100000000	0
$brenvik|describe --settings|call	fdr	--fdr	-	fraction	0.05	-	-	0
$brenvik|describe --settings|call	idr	--idr	-	fraction	0.05	-	-	0
$brenvik|describe --settings|call	track_kinds	--track-kinds	-	word	pileup	-	-	0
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

# What `brenvik describe` names, as a finished call leaves it: its marker,
# starting with the line described, and neither its lock nor a staged file.
described() { "$brenvik" describe | awk -F '\t' -v key="$1" '$1 == key { print $2 }'; }
marker=$(described output_marker) lock=$(described output_lock) staged=$(described staging_prefix)
{ [ -n "$marker" ] && [ -n "$lock" ] && [ -n "$staged" ]; } || fail "describe lacks the marker, the lock or the staging prefix"
[ "$(head -n 1 "$tmp/spaced/$marker")" = "$(printf '%b' "$(described output_marker_first_line)")" ] ||
  fail "the call's marker $marker does not start with the line describe gives"
[ -e "$tmp/spaced/$lock" ] && fail "a finished call left its lock $lock"
ls -A "$tmp/spaced" | grep -qF -- "$staged" && fail "a finished call left staged files"

[ -s "$tmp/joined/x_chip.bedGraph.gz" ] || fail "--tracks=bedgraph wrote no bedGraph"
call --outdir "$tmp/flag" --keep-run=yes && fail "--keep-run=yes accepted"
grep -qF -- "--keep-run takes no value" "$tmp/err" || fail "--keep-run=yes: $(cat "$tmp/err")"
"$prep" --chip="$chip" --control="$control" --chrom-sizes="$sizes" --outdir="$tmp/prepared" --fragment-length=200 \
  > /dev/null 2> "$tmp/err" || fail "brenvik-prep with '=': $(cat "$tmp/err")"
grep -q "^fragment_length	200$" "$tmp/prepared/manifest.tsv" || fail "brenvik-prep --fragment-length=200 not taken"
# brenvik-prep and brenvik-simdata are the one command's prep and simulate under other names.
"$brenvik" prep -t "$chip" -c "$control" --chrom-sizes "$sizes" --outdir "$tmp/prepared2" --fragment-length 200 \
  > /dev/null 2> "$tmp/err" || fail "brenvik prep: $(cat "$tmp/err")"
diff -r "$tmp/prepared" "$tmp/prepared2" > /dev/null || fail "brenvik prep and brenvik-prep made other run directories"
"$brenvik" simulate --outdir "$tmp/sim2" --seed 5 > /dev/null 2> "$tmp/err" || fail "brenvik simulate: $(cat "$tmp/err")"
diff -r "$tmp/sim" "$tmp/sim2" > /dev/null || fail "brenvik simulate and brenvik-simdata wrote other files"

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

# The summit agrees everywhere: the summits file is the narrowPeak's start
# plus its offset; the table's height is its peak's highest base on the ChIP
# pileup track, and the summit (where the fragments' centres are densest) is
# on no higher base.
zcat "$tmp/spaced/x_chip.bedGraph.gz" | grep -v '^track' | sort -k1,1 -k2,2n > "$tmp/chip.bg"
grep -vh '^#' "$tmp/spaced/x_peaks.tsv" | tail -n +2 | awk 'BEGIN { OFS = "\t" } { print $1, $9, $9 + 1, $4, $15 }' |
  sort -k1,1 -k2,2n | bedtools map -a - -b "$tmp/chip.bg" -c 4 -o max -null 0 | sort -k4,4 > "$tmp/at_summit"
cut -f1-4 "$tmp/spaced/x_peaks.narrowPeak" | sort -k1,1 -k2,2n | bedtools map -a - -b "$tmp/chip.bg" -c 4 -o max -null 0 |
  sort -k4,4 > "$tmp/in_peak"
join -1 4 -2 4 "$tmp/at_summit" "$tmp/in_peak" | awk '$6 > $5 || $5 != $10 { bad++ } END { exit bad || NR == 0 }' ||
  fail "a summit or its height off the pileup track: $(join -1 4 -2 4 "$tmp/at_summit" "$tmp/in_peak" | awk '$6 > $5 || $5 != $10' | head -n 1)"
paste "$tmp/spaced/x_peaks.narrowPeak" "$tmp/spaced/x_summits.bed" | awk '$2 + $10 != $12 || $4 != $14 { bad = 1 } END { exit bad }' ||
  fail "the summits file is not the narrowPeak's start plus its offset"

# The header's contigs: name and length as two tab-separated fields, in the
# genome's order, no escape sequence in sight.
header contig "$tmp/spaced" | cmp -s - "$sizes" || fail "the contig lines are not the genome's: $(header contig "$tmp/spaced" | head -n 2)"
grep -qF '\t' "$tmp/spaced/x_peaks.tsv" && fail "a literal \\t in the table: $(grep -F '\t' "$tmp/spaced/x_peaks.tsv" | head -n 1)"

# The recorded command reruns by copy-paste, even into a path with a space and a $.
odd="$tmp/out dir \$HOME"
call --outdir "$odd" || fail "odd outdir: $(cat "$tmp/err")"
recorded=$(header command "$odd")
mv "$odd" "$tmp/first_run"
sh -c "$recorded" 2> "$tmp/err" || fail "the recorded command fails: $recorded: $(cat "$tmp/err")"
cmp -s "$tmp/first_run/x_peaks.narrowPeak" "$odd/x_peaks.narrowPeak" || fail "the recorded command gives other peaks: $recorded"

# A p-value cut-off in place of the FDR: the calls are the candidates at p <= P
# (at 1e-3 many more than at q <= 1e-3, so a cut on q shows).
call --outdir "$tmp/all" --fdr 1 || fail "--fdr 1: $(cat "$tmp/err")"
expected=$(awk '$8 >= 3' "$tmp/all/x_peaks.narrowPeak" | cut -f1-3 | md5sum)
[ "$(awk '$8 >= 3' "$tmp/all/x_peaks.narrowPeak" | wc -l)" -gt "$(awk '$9 >= 3' "$tmp/all/x_peaks.narrowPeak" | wc -l)" ] ||
  fail "as many candidates at p <= 1e-3 as at q <= 1e-3: the check is void"
for form in "-p 1e-3" "--pvalue 0.001" "--pvalue=1e-3 --fdr 1e-9"; do
  # shellcheck disable=SC2086
  call --outdir "$tmp/p" $form || fail "$form: $(cat "$tmp/err")"
  [ "$(cut -f1-3 "$tmp/p/x_peaks.narrowPeak" | md5sum)" = "$expected" ] || fail "$form: not the candidates at p <= 1e-3"
  [ "$(header pvalue "$tmp/p")" = 0.001 ] && [ "$(header cutoff "$tmp/p")" = "p <= 0.001" ] ||
    fail "$form: header says pvalue '$(header pvalue "$tmp/p")', cutoff '$(header cutoff "$tmp/p")'"
  [ "$(header calls "$tmp/p")" -eq "$(wc -l < "$tmp/p/x_peaks.narrowPeak")" ] || fail "$form: calls not the peaks reported"
done
call --outdir "$tmp/p" --pvalue 0 && fail "--pvalue 0 accepted"
grep -qF -- "--pvalue must be a number above 0 and at most 1, not '0'" "$tmp/err" || fail "--pvalue 0: $(cat "$tmp/err")"

# A mappable set of the first half of each contig: no call in the other half,
# the reads there dropped, half the tests, and the first half's calls kept.
awk '{ print $1 "\t0\t" int($2 / 2) }' "$sizes" > "$tmp/half.bed"
awk '{ print $1 "\t" int($2 / 2) "\t" $2 }' "$sizes" > "$tmp/other_half.bed"
call --outdir "$tmp/masked" --mappable "$tmp/half.bed" || fail "--mappable: $(cat "$tmp/err")"
[ "$(bedtools intersect -u -a "$tmp/masked/x_peaks.narrowPeak" -b "$tmp/other_half.bed" | wc -l)" -eq 0 ] ||
  fail "calls in the half declared unmappable"
[ "$(header dropped_chip_unmappable "$tmp/masked")" -gt 0 ] || fail "no ChIP read dropped as unmappable"
tests() { header fdr_method "$1" | sed 's/^Benjamini-Hochberg over \([0-9.e+]*\) tests.*/\1/'; }
awk -v a="$(tests "$tmp/spaced")" -v b="$(tests "$tmp/masked")" 'BEGIN { exit !(b > 0 && (2 * b - a) ^ 2 < 4) }' ||
  fail "tests with half the genome mappable: $(tests "$tmp/masked") of $(tests "$tmp/spaced")"
bedtools intersect -u -f 1 -a "$tmp/all/x_peaks.narrowPeak" -b "$tmp/half.bed" | awk '$9 >= 2' | cut -f1-3 > "$tmp/first_half"
[ "$(bedtools intersect -u -a "$tmp/first_half" -b "$tmp/masked/x_peaks.narrowPeak" | wc -l)" -ge $(($(wc -l < "$tmp/first_half") * 95 / 100)) ] ||
  fail "the mask lost calls of the mappable half: $(wc -l < "$tmp/masked/x_peaks.narrowPeak") for $(wc -l < "$tmp/first_half")"

# A blacklist named in another convention (1, 2 against chr1, chr2) is an
# error, as it would take nothing out; a partly matching one, a warning.
sed 's/^chr//' "$sizes" | awk '{ print $1 "\t0\t1000" }' > "$tmp/numbers.bed"
call --outdir "$tmp/black" --blacklist "$tmp/numbers.bed" && fail "a blacklist on no contig accepted"
grep -qF -- "--blacklist $tmp/numbers.bed: none of its" "$tmp/err" || fail "blacklist on no contig: $(cat "$tmp/err")"
{ echo "chr1	0	1000"; cat "$tmp/numbers.bed"; } > "$tmp/some.bed"
call --outdir "$tmp/black" --blacklist "$tmp/some.bed" || fail "a partly matching blacklist: $(cat "$tmp/err")"
grep -qE "warning: --blacklist $tmp/some.bed: [0-9]+ of [0-9]+ regions are on contigs not in" "$tmp/err" ||
  fail "partly matching blacklist: $(cat "$tmp/err")"

# Another assembly: the ChIP's reads past the end of a shortened chr1 stop the
# run with the contig and its length named, unless allowed.
awk 'NR == 1 { $2 = int($2 / 2) } { print $1 "\t" $2 }' "$sizes" > "$tmp/short.sizes"
short=$(awk 'NR == 1 { print $2 }' "$tmp/short.sizes")
"$brenvik" call -t "$chip" -c "$control" --chrom-sizes "$tmp/short.sizes" -n x --outdir "$tmp/short" 2> "$tmp/err" &&
  fail "reads past a contig's end accepted"
grep -qE "$chip: [0-9]+ of [0-9]+ reads \([0-9.]+ %\) lie past the end of their contig .* on chr1 of $short bases" "$tmp/err" ||
  fail "past the end: $(cat "$tmp/err")"
[ -e "$tmp/short/x_peaks.narrowPeak" ] && fail "past the end: a narrowPeak left behind"
"$brenvik" call -t "$chip" -c "$control" --chrom-sizes "$tmp/short.sizes" -n x --outdir "$tmp/short" \
  --allow-beyond-contig 2> "$tmp/err" || fail "--allow-beyond-contig: $(cat "$tmp/err")"
grep -qF "reads dropped (beyond_contig_end)" "$tmp/err" || fail "--allow-beyond-contig: the drop not warned of"

finish
