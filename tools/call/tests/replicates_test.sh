#!/usr/bin/env bash
# brenvik call --replicates on two replicates cut from a small simulated
# ChIP sample: the reproducible set and its files, its figures in the
# header, the bytes at any thread count, repeated -t without --replicates
# still pooled, and the errors.
# Usage: replicates_test.sh BRENVIK SIMDATA
set -u
brenvik=$1
simdata=$2
. "$(dirname "$0")/../../../tests/shell/checks.sh"

simulated "$simdata"
zcat "$tmp/sim/chip.bed.gz" | awk -v a="$tmp/rep1.bed" -v b="$tmp/rep2.bed" 'NR % 2 { print > a; next } { print > b }'
call() { "$brenvik" call -t "$tmp/rep1.bed" -t "$tmp/rep2.bed" -c "$control" --chrom-sizes "$sizes" -n x "$@"; }

call --replicates --outdir "$tmp/out" 2> "$tmp/err" || fail "--replicates: exit status $?: $(cat "$tmp/err")"
for f in x_peaks.narrowPeak x_summits.bed x_peaks.tsv x.log x_rep1_relaxed.narrowPeak x_rep2_relaxed.narrowPeak \
    x_pooled_relaxed.narrowPeak; do
  [ -s "$tmp/out/$f" ] || fail "--replicates: no $f"
done
ls -A "$tmp/out" | grep -q '^\.brenvik-tmp-' && fail "--replicates: temporary files left: $(ls -A "$tmp/out")"
table=$tmp/out/x_peaks.tsv
value() { grep "^# $1	" "$table" | cut -f2; }
peaks=$(wc -l < "$tmp/out/x_peaks.narrowPeak")
[ "$peaks" -gt 20 ] || fail "only $peaks reproducible peaks"
[ "$(value idr_nt)" = "$peaks" ] || fail "idr_nt $(value idr_nt) but $peaks peaks"
for key in idr_np idr_rescue_ratio idr_self_consistency idr_self_consistency_ratio idr_model; do
  [ -n "$(value $key)" ] || fail "no $key in the header"
done
[ "$(value idr_fit)" = separated ] || fail "idr_fit '$(value idr_fit)' where every fit separates: $(value idr_model)"
# The ratios from the counts beside them: largest over smallest.
ratio() { awk -v s="$1" 'BEGIN { n = split(s, c, ","); lo = hi = c[1]; for (i = 2; i <= n; i++) { if (c[i] < lo) lo = c[i]; if (c[i] > hi) hi = c[i] }
  if (lo == 0) print "inf"; else printf "%.4f", hi / lo }'; }
[ "$(value idr_rescue_ratio)" = "$(ratio "$(value idr_nt),$(value idr_np)")" ] ||
  fail "rescue ratio $(value idr_rescue_ratio) of Nt $(value idr_nt) and Np $(value idr_np)"
self=$(value idr_self_consistency | sed 's/rep[0-9]*_half1~rep[0-9]*_half2://g')
[ "$(value idr_self_consistency_ratio)" = "$(ratio "$self")" ] ||
  fail "self-consistency ratio $(value idr_self_consistency_ratio) of $self"
grep -qF "Nt $peaks " "$tmp/out/x.log" || fail "the log lacks Nt: $(grep IDR "$tmp/out/x.log")"
# Every reported peak: a pooled relaxed peak at IDR <= 0.05, its last column.
grep -v '^#' "$table" | head -1 | grep -q 'local_idr	idr$' || fail "the table's columns end without the IDR"
grep -v '^#' "$table" | awk -F'\t' 'NR > 1 && !($NF <= 0.05 && $NF <= $(NF-1) + 1e-12) { bad++ } END { exit bad > 0 }' ||
  fail "a reported peak above the IDR threshold, or a global IDR above its local idr"
cut -f1-3 "$tmp/out/x_pooled_relaxed.narrowPeak" | sort > "$tmp/pooled"
cut -f1-3 "$tmp/out/x_peaks.narrowPeak" | sort | comm -23 - "$tmp/pooled" | grep -q . &&
  fail "a reproducible peak that is not a pooled relaxed peak"
[ "$(wc -l < "$tmp/out/x_pooled_relaxed.narrowPeak")" -gt "$peaks" ] || fail "the relaxed pooled list is no longer than the set"

# Replicate 1's relaxed list is what a plain call of its reads finds at p 0.01 and the pooled
# reads' fragment length, column for column, with the control and without: one background code.
"$brenvik" call -t "$tmp/rep1.bed" -t "$tmp/rep2.bed" --chrom-sizes "$sizes" -n x --replicates \
  --outdir "$tmp/no_control" 2> /dev/null || fail "no control: exit status $?"
for run in "out -c $control" no_control; do
  set -- $run
  dir=$tmp/$1
  shift
  used=$(grep "^# fragment_length_used	" "$dir/x_peaks.tsv" | cut -f2)
  "$brenvik" call -t "$tmp/rep1.bed" "$@" --chrom-sizes "$sizes" -n x -p 0.01 --fragment-length "$used" \
    --outdir "$dir.plain" 2> /dev/null || fail "$run: the plain call: exit status $?"
  [ -s "$dir/x_rep1_relaxed.narrowPeak" ] && cmp -s <(cut -f1-3,7-10 "$dir.plain/x_peaks.narrowPeak" | sort) \
    <(cut -f1-3,7-10 "$dir/x_rep1_relaxed.narrowPeak" | sort) || fail "$run: replicate 1's relaxed list is not its plain call"
done

# The same bytes at any thread count; a seed of its own splits otherwise.
call --replicates --outdir "$tmp/one" --threads 1 2> /dev/null || fail "--threads 1: exit status $?"
call --replicates --outdir "$tmp/three" --threads 3 2> /dev/null || fail "--threads 3: exit status $?"
for f in $(ls "$tmp/out"); do
  [ "$f" = x.log ] && continue
  for other in one three; do
    cmp -s <(grep -v '^# \(command\|outdir\|threads\)	' "$tmp/out/$f") \
           <(grep -v '^# \(command\|outdir\|threads\)	' "$tmp/$other/$f") || fail "$f differs at --threads of $other"
  done
done

# The files after one -t are one replicate: replicate 1 in two files gives the same results.
lines=$(wc -l < "$tmp/rep1.bed")
head -n $((lines / 2)) "$tmp/rep1.bed" > "$tmp/rep1a.bed"
tail -n +$((lines / 2 + 1)) "$tmp/rep1.bed" > "$tmp/rep1b.bed"
"$brenvik" call -t "$tmp/rep1a.bed" "$tmp/rep1b.bed" -t "$tmp/rep2.bed" -c "$control" --chrom-sizes "$sizes" -n x \
  --replicates --outdir "$tmp/two_files" 2> /dev/null || fail "a replicate in two files: exit status $?"
for f in x_peaks.narrowPeak x_peaks.tsv x_rep1_relaxed.narrowPeak; do
  cmp -s <(grep -v '^# \(command\|outdir\|chip\)	' "$tmp/out/$f") <(grep -v '^# \(command\|outdir\|chip\)	' "$tmp/two_files/$f") ||
    fail "$f differs with replicate 1 in two files"
done

# One control per replicate: each replicate and its halves against their own, the pooled halves against both.
zcat "$control" > "$tmp/control2.bed"
call -c "$tmp/control2.bed" --replicates --outdir "$tmp/two_controls" 2> "$tmp/err" ||
  fail "a control per replicate: exit status $?: $(cat "$tmp/err")"
[ "$(grep -c . "$tmp/two_controls/x_peaks.narrowPeak")" -gt 20 ] || fail "a control per replicate: few reproducible peaks"

# Three replicates: every pair is fitted, and the final set is the pair that passes the most.
zcat "$tmp/sim/chip.bed.gz" | awk -v d="$tmp" '{ print > (d "/third" (NR % 3 + 1) ".bed") }'
"$brenvik" call -t "$tmp/third1.bed" -t "$tmp/third2.bed" -t "$tmp/third3.bed" -c "$control" --chrom-sizes "$sizes" \
  -n x --replicates --outdir "$tmp/three_reps" 2> /dev/null || fail "three replicates: exit status $?"
table=$tmp/three_reps/x_peaks.tsv
pairs=$(value idr_passing | tr ',' '\n' | grep -c '^rep[0-9]~rep[0-9]:')
[ "$pairs" -eq 3 ] || fail "three replicates: $pairs pairs of replicates fitted"
most=$(value idr_passing | tr ',' '\n' | grep '^rep[0-9]~rep[0-9]:' | cut -d: -f2 | sort -n | tail -1)
final=$(value idr_passing | tr ',' '\n' | grep "^$(value idr_final_pair):" | cut -d: -f2)
[ "$(value idr_nt)" = "$most" ] && [ "$final" = "$most" ] ||
  fail "three replicates: Nt $(value idr_nt) from $(value idr_final_pair) ($final), the most passing $most"
[ "$(wc -l < "$tmp/three_reps/x_peaks.narrowPeak")" = "$(value idr_nt)" ] || fail "three replicates: the set is not Nt long"
[ -s "$tmp/three_reps/x_rep3_relaxed.narrowPeak" ] || fail "three replicates: no relaxed list of the third"

# A later run of the same name replaces the earlier one's replicate files: with two replicates
# the third's relaxed list goes, without --replicates every relaxed list and the IDR table.
# A file of that kind that brenvik did not write stays.
touch "$tmp/three_reps/x_rep9_relaxed.narrowPeak"
"$brenvik" call -t "$tmp/third1.bed" -t "$tmp/third2.bed" -c "$control" --chrom-sizes "$sizes" \
  -n x --replicates --outdir "$tmp/three_reps" 2> /dev/null || fail "two replicates after three: exit status $?"
[ -e "$tmp/three_reps/x_rep3_relaxed.narrowPeak" ] && fail "two replicates after three: the third's relaxed list left"
[ -s "$tmp/three_reps/x_rep2_relaxed.narrowPeak" ] || fail "two replicates after three: no relaxed list of the second"
"$brenvik" call -t "$tmp/third1.bed" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/three_reps" 2> /dev/null ||
  fail "no replicates after replicates: exit status $?"
left=$(ls "$tmp/three_reps" | grep -e '_relaxed\.narrowPeak$' -e '_idr\.tsv$' | grep -vx x_rep9_relaxed.narrowPeak | tr '\n' ' ')
[ -z "$left" ] || fail "no replicates after replicates: left behind: $left"
[ -e "$tmp/three_reps/x_rep9_relaxed.narrowPeak" ] || fail "a file brenvik did not write was removed"
grep -q '^# idr_nt' "$tmp/three_reps/x_peaks.tsv" && fail "no replicates after replicates: IDR in the table"

# Sites all of one strength, no control: the lists' ranks are independent and no fit
# separates them, which the header, the model and the log say; nothing passes.
flat() { awk -v seed="$1" 'BEGIN { srand(seed); for (s = 20000; s < 1980000; s += 10000) for (k = 0; k < 30; k++) {
    if (rand() < 0.5) { a = s - 100 + int(rand() * 60); print "chrA\t" a "\t" a + 36 "\t.\t0\t+" }
    else { b = s + 100 - int(rand() * 60); print "chrA\t" b - 36 "\t" b "\t.\t0\t-" } }
  for (k = 0; k < 6000; k++) { a = int(rand() * 1999000); print "chrA\t" a "\t" a + 36 "\t.\t0\t" (rand() < 0.5 ? "+" : "-") } }'; }
flat 1 > "$tmp/flat1.bed"
flat 2 > "$tmp/flat2.bed"
printf 'chrA\t2000000\n' > "$tmp/flat.sizes"
"$brenvik" call -t "$tmp/flat1.bed" -t "$tmp/flat2.bed" --chrom-sizes "$tmp/flat.sizes" -n x --replicates \
  --outdir "$tmp/flat" 2> /dev/null || fail "sites of one strength: exit status $?"
table=$tmp/flat/x_peaks.tsv
[ "$(value idr_fit)" = unseparated ] || fail "sites of one strength: idr_fit '$(value idr_fit)'"
[ "$(value idr_matched | tr ',' '\n' | grep -c ':1[0-9][0-9]$')" -eq 4 ] ||
  fail "sites of one strength: not every pair matched the sites: $(value idr_matched)"
[ "$(value idr_model | tr ',' '\n' | grep -c ';unseparated$')" -eq 4 ] ||
  fail "sites of one strength: a model not marked unseparated: $(value idr_model)"
[ "$(value idr_nt)" = 0 ] && [ ! -s "$tmp/flat/x_peaks.narrowPeak" ] || fail "sites of one strength: Nt $(value idr_nt)"
grep -q 'warning: IDR: the fit of rep1 and rep2 .*does not tell reproducible peaks from noise.*reproducible set is empty' \
  "$tmp/flat/x.log" || fail "sites of one strength: the log does not say so: $(grep IDR "$tmp/flat/x.log")"

# Without --replicates, several -t pool their files as one -t with all of them does.
call --outdir "$tmp/pooled_t" 2> /dev/null || fail "two -t: exit status $?"
"$brenvik" call -t "$tmp/rep1.bed" "$tmp/rep2.bed" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/one_t" \
  2> /dev/null || fail "one -t with two files: exit status $?"
cmp -s "$tmp/pooled_t/x_peaks.narrowPeak" "$tmp/one_t/x_peaks.narrowPeak" || fail "two -t do not pool as one -t"
[ -e "$tmp/pooled_t/x_rep1_relaxed.narrowPeak" ] && fail "relaxed lists without --replicates"

# description | text expected on stderr | arguments
while IFS='|' read -r what message args; do
  eval "set -- $args"
  "$brenvik" "$@" > /dev/null 2> "$tmp/err" && fail "$what: exit status 0"
  grep -qF -- "$message" "$tmp/err" || fail "$what: stderr lacks '$message': $(cat "$tmp/err")"
done <<ROWS
one replicate|--replicates needs two or more -t|call -t "$tmp/rep1.bed" -c "$control" --replicates --outdir "$tmp/bad"
two controls for three replicates|one -c for every replicate or one per -t, not 2 for 3|call -t a -t b -t c -c d -c e --replicates --outdir "$tmp/bad"
idr out of range|--idr must be a number above 0 and at most 1, not '2'|call -t a -t b -c d --replicates --idr 2 --outdir "$tmp/bad"
ROWS

finish replicates
