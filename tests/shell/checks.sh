# The shell tests' common start, sourced before anything else: a scratch
# directory `tmp` removed on exit and `fail`, which counts the failures that
# `finish` ends on.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A small simulated sample in $tmp/sim from the simulator SIMDATA; `chip`,
# `control` and `sizes` name its files.
simulated() {
  "$1" --outdir "$tmp/sim" --seed 5 > /dev/null || { echo "simdata failed"; exit 1; }
  chip=$tmp/sim/chip.bed.gz control=$tmp/sim/control.bed.gz sizes=$tmp/sim/genome.chrom.sizes
}

# Exits 1 when a check failed, else says that all checks (of WHAT) passed.
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "${1:+$1: }all checks passed"
}
