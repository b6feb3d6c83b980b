#!/usr/bin/env bash
# brenvik call --broad end to end on simulated histone domains: the sharp
# files as without it, broadPeak, gappedPeak and the domain table in their
# formats and in position order, the domains on the planted ones, the same
# bytes on any number of threads, and no domain from ChIP against itself.
# Usage: broad_test.sh BRENVIK BENCHSIM
set -u
brenvik=$1
benchsim=$2
. "$(dirname "$0")/../../../tests/shell/checks.sh"

printf 'chr1\t6000000\nchr2\t4000000\n' > "$tmp/genome.sizes"
"$benchsim" --outdir "$tmp/sim" --chrom-sizes "$tmp/genome.sizes" --reads 400000 --seed 4 --histone > /dev/null ||
  { echo "benchsim failed"; exit 1; }
call() { "$brenvik" call -c "$tmp/sim/control.bed" --chrom-sizes "$tmp/sim/genome.chrom.sizes" -f BED -n x --threads 3 "$@"; }

call -t "$tmp/sim/chip.bed" --outdir "$tmp/sharp" 2> /dev/null || fail "sharp run: exit status $?"
call -t "$tmp/sim/chip.bed" --outdir "$tmp/broad" --broad --swap-check 2> "$tmp/err" || fail "broad run: exit status $? $(cat "$tmp/err")"
for f in x_peaks.narrowPeak x_summits.bed; do
  cmp -s "$tmp/sharp/$f" "$tmp/broad/$f" || fail "--broad changed $f"
done
broad=$tmp/broad/x_peaks.broadPeak
gapped=$tmp/broad/x_peaks.gappedPeak
table=$tmp/broad/x_peaks.tsv
for f in "$broad" "$gapped" "$table"; do [ -s "$f" ] || fail "no $(basename "$f")"; done
[ -e "$tmp/sharp/x_peaks.broadPeak" ] && fail "a broadPeak without --broad"

domains=$(wc -l < "$broad")
[ "$domains" -ge 10 ] || fail "only $domains domains"
awk -F'\t' 'NF != 9 || $3 <= $2 || $5 < 0 || $5 > 1000 || $6 != "." || $9 < -log(0.05)/log(10) - 1e-9 { bad = 1 }
            $1 == c && $2 < e { bad = 1 } { c = $1; e = $3 } END { exit bad }' "$broad" ||
  fail "broadPeak lines not BED6+3 at q <= 0.05, disjoint in position order"
awk -F'\t' 'NR == 1 { exit !($1 == "chr1") }' "$broad" || fail "broadPeak does not start on the first contig"
# BED12: blocks from the domain's start to its end, ascending, disjoint, the thick part inside
awk -F'\t' '{
  n = split($11, size, ","); m = split($12, start, ",")
  if (NF != 15 || n != $10 || m != $10 || start[1] != 0 || start[n] + size[n] != $3 - $2) bad = 1
  for (i = 2; i <= n; i++) if (start[i] < start[i - 1] + size[i - 1]) bad = 1
  if ($7 < $2 || $8 > $3 || $8 < $7) bad = 1
} END { exit bad }' "$gapped" || fail "gappedPeak lines are not valid BED12+3"
cut -f1-6 "$broad" > "$tmp/a"; cut -f1-6 "$gapped" > "$tmp/b"
cmp -s "$tmp/a" "$tmp/b" || fail "gappedPeak and broadPeak differ in their domains"
cut -f13-15 "$gapped" > "$tmp/a"; cut -f7-9 "$broad" > "$tmp/b"
cmp -s "$tmp/a" "$tmp/b" || fail "gappedPeak and broadPeak differ in their scores"
grep -qx '# mode	broad' "$table" || fail "the table's header lacks the mode"
grep -q '^# swapped_domains	[0-9]' "$table" || fail "the table's header lacks the swapped pair's domains"
grep -v '^#' "$table" | head -1 | grep -q '^contig	start	end	name	score	fold_enrichment' || fail "the table's column names"
grep -v '^#' "$table" | tail -n +2 | cut -f1-8 > "$tmp/a"; cut -f1-5,7-9 "$broad" > "$tmp/b"
cmp -s "$tmp/a" "$tmp/b" || fail "the table's domains and scores are not the broadPeak's"
# the enrichment is the fragments over the expected, the score 10 x -log10 q
grep -v '^#' "$table" | awk -F'\t' 'NR > 1 && (($6 - $9 / $12) ^ 2 > 1e-12 * $6 ^ 2 || $5 != int($8 * 10 < 1000 ? $8 * 10 : 1000)) { bad = 1 }
  END { exit bad }' || fail "the table's enrichment or score does not follow from its columns"

# On the planted domains: nearly every call, and most of them found.
awk -F'\t' 'NR == FNR { if ($4 == "broad") { n++; c[n] = $1; s[n] = $2; e[n] = $3 }; next }
  { hit = 0; for (i = 1; i <= n; i++) if (c[i] == $1 && s[i] < $3 && e[i] > $2) { hit = 1; found[i] = 1 }; on += hit }
  END { for (i in found) f++; if (on < 0.95 * FNR || f < 0.5 * n) { print on "/" FNR " on, " f "/" n " found"; exit 1 } }' \
  "$tmp/sim/truth.tsv" "$broad" || fail "the domains are not on the planted ones"

# The same bytes on one thread as on three.
"$brenvik" call -t "$tmp/sim/chip.bed" -c "$tmp/sim/control.bed" --chrom-sizes "$tmp/sim/genome.chrom.sizes" -f BED -n x \
  --threads 1 --outdir "$tmp/one" --broad --swap-check 2> /dev/null || fail "one thread: exit status $?"
for f in x_peaks.broadPeak x_peaks.gappedPeak; do cmp -s "$tmp/broad/$f" "$tmp/one/$f" || fail "$f differs on one thread"; done
grep -v '^# \(command\|outdir\|threads\)	' "$tmp/broad/x_peaks.tsv" > "$tmp/a"
grep -v '^# \(command\|outdir\|threads\)	' "$tmp/one/x_peaks.tsv" > "$tmp/b"
cmp -s "$tmp/a" "$tmp/b" || fail "the domain table differs on one thread"

call -t "$tmp/sim/control.bed" --outdir "$tmp/self" --broad 2> /dev/null || fail "ChIP against itself: exit status $?"
[ -s "$tmp/self/x_peaks.broadPeak" ] && fail "ChIP against itself: $(wc -l < "$tmp/self/x_peaks.broadPeak") domains"

finish broad
