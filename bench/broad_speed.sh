#!/usr/bin/env bash
# Wall time and peak memory of the broad mode against the sharp one, ours and
# the reference caller's side by side on the same reads and the same two
# cores: the ratios of the broad modes should be those of the sharp ones.
#   bench/broad_speed.sh BUILD CHIP CONTROL SIZES [FORMAT]
# Environment: CORES (default 0,1; ours runs a thread on each), GSIZE (the
# reference's -g, default the genome's length; hs as bench/compare has it,
# where the reference cannot build its model on the replicated reads).
set -euo pipefail
build=$(cd "${1:?usage: bench/broad_speed.sh BUILD CHIP CONTROL SIZES [FORMAT]}" && pwd)
chip=$2 control=$3 sizes=$4 format=${5:-BED}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
genome=${GSIZE:-$(awk '{ s += $2 } END { print s }' "$sizes")}
cores=${CORES:-0,1}
threads=$(taskset -c "$cores" nproc)

# label, then the command; prints seconds and the largest process's MB
measure() {
  local label=$1; shift
  /usr/bin/time -f "%e %M" -o "$work/time" taskset -c "$cores" "$@" > /dev/null 2>&1 || { echo "$label failed"; return; }
  read -r seconds kb < "$work/time"
  printf '%s\t%s\t%d\n' "$label" "$seconds" $((kb / 1024))
}

{
  measure "ours sharp" "$build/brenvik" call -t "$chip" -c "$control" --chrom-sizes "$sizes" -f "$format" -n x \
    --outdir "$work/ours-sharp" --threads "$threads"
  measure "ours broad" "$build/brenvik" call -t "$chip" -c "$control" --chrom-sizes "$sizes" -f "$format" -n x \
    --outdir "$work/ours-broad" --threads "$threads" --broad
  measure "ref sharp" macs2 callpeak -t "$chip" -c "$control" -f "$format" -g "$genome" -n x --outdir "$work/ref-sharp"
  measure "ref broad" macs2 callpeak -t "$chip" -c "$control" -f "$format" -g "$genome" -n x --outdir "$work/ref-broad" --broad
} > "$work/rows"
awk -F'\t' '{ s[$1] = $2; m[$1] = $3; print }
  END { printf "wall ratio ours/ref: sharp %.2f, broad %.2f; memory ratio: sharp %.2f, broad %.2f\n",
        s["ours sharp"] / s["ref sharp"], s["ours broad"] / s["ref broad"],
        m["ours sharp"] / m["ref sharp"], m["ours broad"] / m["ref broad"] }' "$work/rows"
