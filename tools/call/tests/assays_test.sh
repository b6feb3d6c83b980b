#!/usr/bin/env bash
# brenvik call --assay on simulated libraries: ATAC pairs and single-end ATAC
# reads without a control, CUT&Tag pairs with duplicates and with or without
# their IgG.  Each finds the planted regions with few calls elsewhere, and
# the header records what the assay's model did.
# Usage: assays_test.sh BRENVIK BENCHSIM
set -u
brenvik=$1
benchsim=$2
. "$(dirname "$0")/../../../tests/shell/checks.sh"
printf 'chrA\t3000000\nchrB\t2000000\n' > "$tmp/sizes"
header() { sed -n "s/^# $2	//p" "$1"; }
# score NARROWPEAK SIMDIR RECALL WHAT [KINDS]: at least RECALL of the planted
# regions found, and the calls off them (or off features of the further KINDS,
# such as the gains and bumps that only a control shows) within what a 5 %
# FDR gives on one draw: 5 % of the calls and two binomial deviations (on
# about 50 calls a calibrated caller makes 4 false ones one time in four)
score() {
  awk -F'\t' '!/^#/ && ($4 == "sharp" || $4 == "broad") { print $1 "\t" $2 "\t" $3 }' "$2/truth.tsv" > "$tmp/planted.bed"
  awk -F'\t' -v kinds=" sharp broad ${5:-} " '!/^#/ && index(kinds, " " $4 " ") { print $1 "\t" $2 "\t" $3 }' \
    "$2/truth.tsv" > "$tmp/allowed.bed"
  local planted found calls true_calls
  planted=$(wc -l < "$tmp/planted.bed")
  found=$(bedtools intersect -u -a "$tmp/planted.bed" -b "$1" | wc -l)
  calls=$(wc -l < "$1")
  true_calls=$(bedtools intersect -u -a "$1" -b "$tmp/allowed.bed" | wc -l)
  awk -v p="$planted" -v f="$found" -v c="$calls" -v t="$true_calls" -v min_recall="$3" \
    'BEGIN { exit !(c > 0 && f >= min_recall * p && c - t <= 0.05 * c + 2 * sqrt(0.05 * 0.95 * c)) }' ||
    fail "$4: $found of $planted planted found, $true_calls of $calls calls on them"
}

"$benchsim" --outdir "$tmp/atac" --assay atac --reads 150000 --chrom-sizes "$tmp/sizes" --seed 2 > /dev/null ||
  { echo "benchsim failed"; exit 1; }
# At --fdr 0.01 the calls off the planted regions stay well within the 5 %
# checked (at 0.05 a calibrated FDR gives 5 % by itself); insertions counted
# as independent events give about 40 %.
"$brenvik" call -t "$tmp/atac/chip.bam" --assay atac --fdr 0.01 --chrom-sizes "$tmp/sizes" -n a --outdir "$tmp/a" \
  2> "$tmp/err" || fail "atac: exit status $? $(cat "$tmp/err")"
table=$tmp/a/a_peaks.tsv
score "$tmp/a/a_peaks.narrowPeak" "$tmp/atac" 0.8 "atac"
# Duplicates are copies of a fragment (the simulated pileups): none of the
# insertions of distinct fragments that share an end is capped away.
copies=$(awk -F'\t' '$4 == "pileup" { n += $8 - 1 } END { print n + 0 }' "$tmp/atac/truth.tsv")
[ "$copies" -gt 0 ] && [ "$(header "$table" chip_duplicate_fragments)" -ge "$copies" ] ||
  fail "atac: $(header "$table" chip_duplicate_fragments) duplicate fragments, the pileups alone copy $copies"
[ "$(header "$table" chip_duplicates_capped)" = 0 ] || fail "atac: $(header "$table" chip_duplicates_capped) insertions capped"
[ "$(header "$table" assay)" = atac ] || fail "atac: the header's assay is '$(header "$table" assay)'"
[ "$(header "$table" fragment_length_used)" = 200 ] || fail "atac: the insertions' window is not 200"
# two insertions per pair (a few fall off the genome's ends)
[ "$(header "$table" chip_reads)" -gt 295000 ] || fail "atac: $(header "$table" chip_reads) insertions of 150000 pairs"
# The ladder: free-DNA fragments outnumber those between the rungs, and so do mononucleosomal ones.
header "$table" fragment_sizes | tr , '\n' | awk -F: '{ n[$1] = $2 } END { exit !(n[60] > 3 * n[130] && n[190] > 3 * n[130] && n[130] > 0) }' ||
  fail "atac: no nucleosomal ladder in the fragment sizes: $(header "$table" fragment_sizes | cut -c1-200)"
awk -v f="$(header "$table" frip)" 'BEGIN { exit !(f > 0 && f < 1) }' || fail "atac: FRiP $(header "$table" frip)"
# A summit line each: more lines, the same peaks and the same share of insertions in them.
"$brenvik" call -t "$tmp/atac/chip.bam" --assay atac --fdr 0.01 --call-summits --chrom-sizes "$tmp/sizes" -n a \
  --outdir "$tmp/as" 2> "$tmp/err" || fail "atac --call-summits: exit status $? $(cat "$tmp/err")"
[ "$(grep -vc '^#' "$tmp/as/a_peaks.narrowPeak")" -gt "$(grep -vc '^#' "$tmp/a/a_peaks.narrowPeak")" ] ||
  fail "atac --call-summits: no more lines than peaks"
[ "$(header "$tmp/as/a_peaks.tsv" frip)" = "$(header "$table" frip)" ] ||
  fail "atac --call-summits: FRiP $(header "$tmp/as/a_peaks.tsv" frip), without $(header "$table" frip)"
# Single-end ATAC: the reads' 5' ends as the insertions (the first mates: one read a fragment).
bedtools bamtobed -i "$tmp/atac/chip.bam" | awk '$4 ~ /\/1$/' > "$tmp/atac/reads.bed"
"$brenvik" call -t "$tmp/atac/reads.bed" --assay atac --chrom-sizes "$tmp/sizes" -n s --outdir "$tmp/s" 2> "$tmp/err" ||
  fail "single-end atac: exit status $? $(cat "$tmp/err")"
score "$tmp/s/s_peaks.narrowPeak" "$tmp/atac" 0.7 "single-end atac"
# without pairs, one insertion per position and strand
[ "$(header "$tmp/s/s_peaks.tsv" chip_duplicates_capped)" -gt 0 ] && [ -z "$(header "$tmp/s/s_peaks.tsv" chip_duplicate_fragments)" ] ||
  fail "single-end atac: $(header "$tmp/s/s_peaks.tsv" chip_duplicates_capped) insertions capped"

"$benchsim" --outdir "$tmp/cut" --assay cutandtag --reads 100000 --chrom-sizes "$tmp/sizes" --seed 3 > /dev/null ||
  { echo "benchsim failed"; exit 1; }
for igg in with without; do
  control=(); [ "$igg" = with ] && control=(-c "$tmp/cut/control.bam")
  "$brenvik" call -t "$tmp/cut/chip.bam" "${control[@]}" --assay cutandrun --chrom-sizes "$tmp/sizes" -n c \
    --outdir "$tmp/c$igg" 2> "$tmp/err" || fail "cutandrun $igg IgG: exit status $? $(cat "$tmp/err")"
  # without the IgG, the gains and bumps it shares cannot be told from enrichment
  score "$tmp/c$igg/c_peaks.narrowPeak" "$tmp/cut" 0.8 "cutandrun $igg IgG" "$([ $igg = without ] && echo gain bump)"
  [ "$(header "$tmp/c$igg/c_peaks.tsv" chip_duplicates_capped)" = 0 ] || fail "cutandrun $igg IgG: duplicates capped"
done

finish assays
