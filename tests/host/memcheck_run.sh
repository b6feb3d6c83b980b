#!/usr/bin/env bash
# The demo end to end under a memory checker: the synthetic data set, its
# preparation and the engine run on it, each with no invalid read or write
# and no leak.  CHECKER is "valgrind" (memcheck, for the normal build) or
# "asan" (the sanitizer build, whose leak checker runs at exit).
#   memcheck_run.sh CHECKER BUILD_DIR
set -euo pipefail
checker=$1 build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/brenvik-memcheck-XXXXXX")
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

checked() {
    case $checker in
    valgrind)
        valgrind --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible \
            --errors-for-leak-kinds=definite,indirect,possible "$@"
        ;;
    asan) ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 "$@" ;;
    *)
        echo "unknown checker $checker" >&2
        exit 2
        ;;
    esac
}

"$build/brenvik-simdata" --outdir "$work/data" --seed 1 >/dev/null
checked "$build/brenvik-prep" --chip "$work/data/chip.bed.gz" --control "$work/data/control.bed.gz" \
    --chrom-sizes "$work/data/genome.chrom.sizes" --outdir "$work/run" >/dev/null
# The engine with the R package's defaults, loaded by a bare host so that the
# checker sees the engine's allocations and none of R's.
checked "$build/tests/run_engine" "$build/brenvik_core.so" "$work/run" >/dev/null
# The run must have got as far as its report, or there was little to check.
head -n 1 "$work/run/final.txt" | grep -q '^Chr' || { echo "the demo run reported no region" >&2; exit 1; }
echo "demo under $checker: clean ($(($(wc -l <"$work/run/final.txt") - 1)) regions reported)"
# The host reads the run directory with the preparation's own reader, so a
# directory of another version is refused rather than misread.
sed -i '1s/\t[0-9]*$/\t99/' "$work/run/manifest.tsv"
if "$build/tests/run_engine" "$build/brenvik_core.so" "$work/run" >/dev/null 2>"$work/refused"; then
    echo "the host ran a run directory of version 99" >&2
    exit 1
fi
grep -q 'version 99' "$work/refused" || { echo "the host's refusal does not name the version" >&2; exit 1; }
