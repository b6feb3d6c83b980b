#!/usr/bin/env bash
# A whole run of the engine under a memory checker: no invalid read or write,
# no leak.  CHECKER is "valgrind" (memcheck, for the normal build) or "asan"
# (the sanitizer build, whose leak checker runs at exit).
#   memcheck_run.sh CHECKER HOST ENGINE.so
set -euo pipefail
checker=$1 host=$2 engine=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/brenvik-memcheck-XXXXXX")
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

# Two chromosomes of 20 windows of 1000 bases: scattered sample and control
# reads, a planted stack of sample reads at 5000-5300 on each, the sample's
# fragment coverage as the signal, every window fully mappable.
rundir=$work/run
mkdir -p "$rundir/chip" "$rundir/control" "$rundir/signal"
reads() { # name seed background planted
    awk -v seed="$2" -v n="$3" -v planted="$4" 'BEGIN {
        srand(seed)
        for (i = 0; i < n + planted; i++) {
            p = i < n ? int(rand() * 20000) : 5000 + int(rand() * 300)
            print "r" i, "ACGTACGTACGTACGTACGTACGTACGTACGTACGT", "U0", 1, 0, 0, "genome.fa", p, rand() < 0.5 ? "F" : "R"
        }
    }'
}
signal() { # chromosome, reads on stdin; fragments of 200 bases
    awk '{ s = $9 == "F" ? $8 : $8 + length($2) - 200; print s, 1; print s + 200, -1 }' |
        sort -n -k1,1 |
        awk -v c="$1" '{ h[$1] += $2; if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } }
            END { for (i = 1; i <= n; i++) { height += h[order[i]]; print c, order[i], height } }'
}
for c in 1 2; do
    reads "chr$c" "$c" 400 200 >"$rundir/chip/chr$c.txt"
    reads "chr$c" "$((c + 10))" 400 0 >"$rundir/control/chr$c.txt"
    signal "chr$c" <"$rundir/chip/chr$c.txt" >"$rundir/signal/chr$c.sgr"
    for w in $(seq 0 19); do echo "chr$c $w 1000"; done >>"$rundir/mappability.txt"
done
settings=(MIN_CNUM=1 MAX_CNUM=2 W_SIZE=1000 W_PER_C=20 BIN_SIZE=1000 READ_LENGTH=200 N_SIMS=5 MAX_THRESH=60)

case $checker in
valgrind)
    valgrind --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible \
        --errors-for-leak-kinds=definite,indirect,possible "$host" "$engine" "$rundir" "${settings[@]}"
    ;;
asan)
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 "$host" "$engine" "$rundir" "${settings[@]}"
    ;;
*)
    echo "unknown checker $checker" >&2
    exit 2
    ;;
esac
# The run must have got as far as its report, or there was nothing to check.
head -n 1 "$rundir/final.txt" | grep -q '^Chr' || { echo "the run reported no region" >&2; exit 1; }
echo "whole run under $checker: clean"
