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

# Waits until FILE holds TEXT, what a run says once at the stage a test stops
# it in (instead of a guess of how long it takes to get there); status 1 when
# it never does within a minute (a sanitizer build on a busy machine is slow).
await_said() {
  local _
  for _ in $(seq 600); do grep -qF -- "$2" "$1" 2> /dev/null && return 0; sleep 0.1; done
  return 1
}

# Exits 1 when a check failed, else says that all checks (of WHAT) passed.
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "${1:+$1: }all checks passed"
}
