#!/usr/bin/env bash
# brenvik call gives the same bytes at any thread count: one long contig
# (simulated on several threads) and shorter ones (side by side in worker
# processes), with planted peaks, called at --threads 1, 2, 3 and all cores
# into the same directory.  Every file must match the one-thread run but for
# the lines that record the command and the thread setting.
# Usage: threads_test.sh BRENVIK
set -u
brenvik=$1
. "$(dirname "$0")/../../../tests/shell/checks.sh"

printf 'chrA\t6000000\nchrB\t400000\nchrC\t250000\nchrM\t16571\n' > "$tmp/sizes"
# Background reads at a contig's density, and piles of ChIP reads every 150 kb.
awk -v seed=7 -v out="$tmp" 'BEGIN {
    srand(seed)
    split("chrA 6000000 60000 chrB 400000 2500 chrC 250000 3000 chrM 16571 800", g, " ")
    for (k = 1; k <= 12; k += 3) {
        name = g[k]; len = g[k + 1]; n = g[k + 2]
        for (i = 0; i < n; i++) {
            s = int(rand() * (len - 50)); print name "\t" s "\t" s + 50 "\t.\t0\t" (rand() < 0.5 ? "+" : "-") > (out "/chip.bed")
            s = int(rand() * (len - 50)); print name "\t" s "\t" s + 50 "\t.\t0\t" (rand() < 0.5 ? "+" : "-") > (out "/control.bed")
        }
        for (p = 75000; p + 1000 < len; p += 150000)
            for (i = 0; i < 40; i++) {
                s = p + int(rand() * 300) - (i % 2) * 200
                print name "\t" s "\t" s + 50 "\t.\t0\t" (i % 2 ? "-" : "+") > (out "/chip.bed")
            }
    }
}'
outputs="x_peaks.narrowPeak x_summits.bed x_peaks.tsv x.log"
for threads in 1 2 3 all; do
  option=$([ "$threads" = all ] || echo "--threads $threads")
  # shellcheck disable=SC2086
  "$brenvik" call -t "$tmp/chip.bed" -c "$tmp/control.bed" --chrom-sizes "$tmp/sizes" --fragment-length 150 \
    --seed 3 -n x --outdir "$tmp/out" $option 2> "$tmp/err" || fail "--threads $threads: exit status $? $(cat "$tmp/err")"
  mkdir "$tmp/$threads"
  # The log's time stamps and first line (the command) and the table's
  # command and threads lines are the only places the setting may show.
  sed -E 's/^\[[0-9: -]+\] //' "$tmp/out/x.log" | tail -n +2 > "$tmp/$threads/x.log"
  grep -v -e '^# command	' -e '^# threads	' "$tmp/out/x_peaks.tsv" > "$tmp/$threads/x_peaks.tsv"
  cp "$tmp/out/x_peaks.narrowPeak" "$tmp/out/x_summits.bed" "$tmp/$threads/"
done
[ "$(wc -l < "$tmp/1/x_peaks.narrowPeak")" -ge 30 ] || fail "only $(wc -l < "$tmp/1/x_peaks.narrowPeak") peaks: the fixture shows nothing"
grep -q '^chrB	' "$tmp/1/x_peaks.narrowPeak" || fail "no peak on a short contig: the fixture shows nothing"
for threads in 2 3 all; do
  for f in $outputs; do
    cmp -s "$tmp/1/$f" "$tmp/$threads/$f" || fail "$f differs between --threads 1 and $threads"
  done
done

finish
