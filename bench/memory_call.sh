#!/usr/bin/env bash
# Peak memory of the whole job, R session included, against the engine's own:
# the CTCF reads replicated FACTOR times, called through brenvik_call in R
# (the largest process of the job, and the R session's own peak), through the
# command alone, and run by the engine through brenvik_run on the same reads
# prepared (the engine's peak, as its child notes it).
#   bench/memory_call.sh BUILD [FACTOR] [DATA]
set -euo pipefail
build=$(cd "${1:?usage: bench/memory_call.sh BUILD [FACTOR] [DATA]}" && pwd)
factor=${2:-10}
data=${3:-$(dirname "$0")/../../shared/data}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export R_LIBS="$build/rlib${R_LIBS:+:$R_LIBS}"

"$here/replicate-reads" "$data/CTCF_ChIP_200K.bed.gz" "$factor" 50 1 > "$work/chip.bed.gz"
"$here/replicate-reads" "$data/CTCF_Control_200K.bed.gz" "$factor" 50 2 > "$work/control.bed.gz"
echo "reads: $(zcat "$work/chip.bed.gz" | wc -l) ChIP, $(zcat "$work/control.bed.gz" | wc -l) control"

peak_kb() { sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$1"; }

/usr/bin/time -v "$build/brenvik" call -t "$work/chip.bed.gz" -c "$work/control.bed.gz" -g hg19 -n x \
  --outdir "$work/command" 2> "$work/command.time" > /dev/null
echo "brenvik call alone: largest process $(peak_kb "$work/command.time") kB"

/usr/bin/time -v Rscript --vanilla -e '
  a <- commandArgs(TRUE)
  suppressWarnings(r <- brenvik::brenvik_call(a[1], a[2], outdir = a[3], genome = "hg19", name = "x", verbose = FALSE))
  hwm <- grep("^VmHWM", readLines("/proc/self/status"), value = TRUE)
  cat(sprintf("R session itself: %s kB (%d peaks)\n", gsub("[^0-9]", "", hwm), nrow(r)))' \
  "$work/chip.bed.gz" "$work/control.bed.gz" "$work/r-call" 2> "$work/r.time"
echo "brenvik_call in R: largest process of the job $(peak_kb "$work/r.time") kB"

Rscript --vanilla -e '
  a <- commandArgs(TRUE)
  run <- brenvik::brenvik_prepare(a[1], a[2], a[3], genome = "hg19", verbose = FALSE)
  r <- brenvik::brenvik_run(run, outdir = a[4], seed = 1, verbose = FALSE)
  cat(sprintf("brenvik_run engine: %s kB\n", attr(r, "run")$engine_memory_kb))' \
  "$work/chip.bed.gz" "$work/control.bed.gz" "$work/run" "$work/engine"
