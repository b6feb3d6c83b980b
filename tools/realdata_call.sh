#!/bin/sh
# `brenvik call` on the real CTCF reads, timed, and compared with the reference
# caller (Debian macs, skipped without it): calls at the default FDR, each
# side's top 1,000 (by -log10 p) inside the other's peaks and all of them both
# ways, the median fold enrichment, the summits against the call's own ChIP
# pileup track, ChIP against itself.
# Usage: tools/realdata_call.sh BUILD DATA
set -eu
build=$1
data=$2
chip=$data/CTCF_ChIP_200K.bed.gz
control=$data/CTCF_Control_200K.bed.gz
work=$(mktemp -d "${TMPDIR:-/tmp}/brenvik-realdata.XXXXXX")
trap 'rm -rf "$work"' EXIT

seconds() { /usr/bin/time -f "%e" -o "$work/time" "$@" 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 1; }; cat "$work/time"; }
top() { sort -k8,8gr -k7,7gr "$1" | head -n 1000 | cut -f1-3; }
inside() { bedtools intersect -u -a "$1" -b "$2" | wc -l; }

ours=$(seconds "$build/brenvik" call -t "$chip" -c "$control" -g hg19 -n ctcf --outdir "$work/ours")
check=$(seconds "$build/brenvik" call -t "$chip" -c "$control" -g hg19 -n ctcf --swap-check --outdir "$work/check")
calls=$(wc -l < "$work/ours/ctcf_peaks.narrowPeak")
echo "brenvik call: $calls calls at the default FDR in $ours s"
echo "  with the swapped-pair check ($check s): $(grep '^# swapped_calls' "$work/check/ctcf_peaks.tsv" | cut -f2) calls swapped"

# Each summit against the call's own ChIP pileup: the highest base of its peak?
"$build/brenvik" call -t "$chip" -c "$control" -g hg19 -n ctcf --tracks bedgraph --outdir "$work/tracks" 2> /dev/null
peaks=$work/tracks/ctcf_peaks.narrowPeak
zcat "$work/tracks/ctcf_chip.bedGraph.gz" | grep -v '^track' | sort -k1,1 -k2,2n > "$work/chip.bg"
awk 'BEGIN { OFS = "\t" } { print $1, $2 + $10, $2 + $10 + 1, $4 }' "$peaks" | sort -k1,1 -k2,2n |
  bedtools map -a - -b "$work/chip.bg" -c 4 -o max -null 0 | sort -k4,4 > "$work/at_summit"
cut -f1-4 "$peaks" | sort -k1,1 -k2,2n | bedtools map -a - -b "$work/chip.bg" -c 4 -o max -null 0 | sort -k4,4 > "$work/in_peak"
join -1 4 -2 4 "$work/at_summit" "$work/in_peak" |
  awk '$5 + 0 < $9 + 0 { low++ } END { printf "summits below the highest pileup of their peak: %d of %d\n", low, NR }'

self=$(seconds "$build/brenvik" call -t "$chip" -c "$chip" -g hg19 -n self --outdir "$work/self")
echo "ChIP against itself: $(wc -l < "$work/self/self_peaks.narrowPeak") calls; $(grep -c 'look alike' "$work/self/self.log") warning(s) that they look alike"

if ! command -v macs2 >/dev/null; then echo "macs2 not installed: no comparison"; exit 0; fi
ref=$(seconds macs2 callpeak -t "$chip" -c "$control" -f BED -g hs -n ref --outdir "$work/ref")
echo "reference caller: $(wc -l < "$work/ref/ref_peaks.narrowPeak") calls in $ref s"
top "$work/ours/ctcf_peaks.narrowPeak" > "$work/ours.top"
top "$work/ref/ref_peaks.narrowPeak" > "$work/ref.top"
echo "our top 1000 in its peaks: $(inside "$work/ours.top" "$work/ref/ref_peaks.narrowPeak")"
echo "its top 1000 in our calls: $(inside "$work/ref.top" "$work/ours/ctcf_peaks.narrowPeak")"
echo "our calls in its peaks: $(inside "$work/ours/ctcf_peaks.narrowPeak" "$work/ref/ref_peaks.narrowPeak"); its peaks in our calls: $(inside "$work/ref/ref_peaks.narrowPeak" "$work/ours/ctcf_peaks.narrowPeak")"
median() { cut -f7 "$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "median fold enrichment: ours $(median "$work/ours/ctcf_peaks.narrowPeak"), its $(median "$work/ref/ref_peaks.narrowPeak")"
awk -v a="$ours" -v b="$ref" 'BEGIN { printf "time: %.2f of the reference caller'"'"'s\n", a / b }'
