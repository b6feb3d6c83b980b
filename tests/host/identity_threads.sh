#!/usr/bin/env bash
# Whole runs of the seeded entry at several thread counts against the run on
# one thread: the region output, the final report, the window report and
# notices (standard output, which the logging entry sends to the log), the
# error messages and the exit status must be byte-identical.  One row per
# fixture, seed and N_SIMS; N_SIMS 300 gives every window a chunk of its own,
# N_SIMS 20 chunks of several windows.
#   identity_threads.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/brenvik-threads-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$build/brenvik-simdata" --outdir "$work/data" --seed 3 >/dev/null
"$build/brenvik-prep" --chip "$work/data/chip.bed.gz" --control "$work/data/control.bed.gz" \
    --chrom-sizes "$work/data/genome.chrom.sizes" --outdir "$work/demo" >/dev/null

# Each fixture is the demo run directory with one change.
fixture() { cp -r "$work/demo" "$work/$1"; }
fixture skipped # chr2 has reads but no control: no scaling factor, the chromosome is skipped
: >"$work/skipped/control/chr2.txt"
fixture sparse # chr3 window 5 holds one read; chr1's odd windows are partly mappable
awk 'BEGIN { kept = 0 } $8 < 500000 || $8 >= 600000 || !kept++' "$work/demo/chip/chr3.txt" >"$work/sparse/chip/chr3.txt"
awk '$1 == "chr1" && $2 % 2 == 1 { $3 = int($3 * 0.37) } { print }' OFS='\t' "$work/demo/mappability.txt" \
    >"$work/sparse/mappability.txt"
fixture failing # chr3's signal is missing: the run ends there after chr1 and chr2
rm "$work/failing/signal/chr3.sgr"
fixture noisy # skipped lines in the reads and signals of every chromosome, read while the one before is simulated
noisy() { # FILE: a malformed line after the file's first
    awk 'NR == 2 { print "malformed" } { print }' "$1" >"$1.new" && mv "$1.new" "$1"
}
for file in chip/chr1.txt chip/chr2.txt control/chr3.txt signal/chr3.sgr; do noisy "$work/noisy/$file"; done

# run FIXTURE SEED N_SIMS THREADS: the run's files in $work/out/FIXTURE.SEED.N_SIMS.THREADS.*
run() {
    local dir=$work/$1 out=$work/out/$1.$2.$3.$4 status=0
    mkdir -p "$work/out"
    if [ "$4" = all ]; then unset BRENVIK_THREADS; else export BRENVIK_THREADS=$4; fi
    "$build/tests/run_engine" "$build/brenvik_core.so" "$dir" SEED="$2" N_SIMS="$3" OUTPUT="$out.output" \
        FINAL="$out.final" >"$out.stdout" 2>"$out.stderr" || status=$?
    echo "$status" >"$out.status"
    unset BRENVIK_THREADS
}

same_as_one_thread() {
    local base=$work/out/$1.$2.$3.1 other=$work/out/$1.$2.$3.$4
    for part in output final stdout stderr status; do
        cmp -s "$base.$part" "$other.$part" || fail "$1, seed $2, N_SIMS $3: $part on $4 threads differs from 1"
    done
}

#      fixture  seed N_SIMS what the one-thread run must show
rows="demo     1    20     regions
      demo     7    300    regions
      skipped  1    300    skipped
      sparse   1    20     regions
      sparse   7    300    regions
      noisy    1    20     notices
      noisy    7    300    notices
      failing  7    300    failed"
while read -r name seed sims expect; do
    for threads in 1 2 3 all; do run "$name" "$seed" "$sims" "$threads"; done
    base=$work/out/$name.$seed.$sims.1
    # The rows must show what they are there for, or they prove little.
    case $expect in
        regions) [ "$(cat "$base.status")" = 0 ] && [ "$(wc -l <"$base.final")" -gt 1 ] ||
            fail "$name: no region reported" ;;
        skipped) grep -q 'chromosome chr2.  Chromosome skipped' "$base.stdout" || fail "$name: chr2 not skipped" ;;
        notices) # each chromosome's notices after the report of the one before, as read one after the other
            got=$(awk -F'\t' '/^Error reading/ { print; next } NF == 6 && NR > 1 { print "report " $1; next } { print }' \
                "$base.stdout" | uniq)
            want=$(printf '%s\n' "Chr	Window	Act_reads	Thresh	FDR	Count_at_thresh" \
                "Error reading Eland file. Line skipped." "report chr1" "Error reading Eland file. Line skipped." \
                "report chr2" "Error reading Input file. Line skipped." "Error reading SGR file. Line skipped." \
                "report chr3")
            [ "$got" = "$want" ] || fail "$name: notices out of order:"$'\n'"$got" ;;
        failed) [ "$(cat "$base.status")" = 1 ] && grep -q 'chr3.sgr' "$base.stderr" && grep -q '^chr2' "$base.output" ||
            fail "$name: did not end at chr3 after writing chr2" ;;
    esac
    for threads in 2 3 all; do same_as_one_thread "$name" "$seed" "$sims" "$threads"; done
done <<<"$rows"

# Negative control: another seed must change the window report, or the
# comparison could not tell runs apart.
run demo 2 20 3
cmp -s "$work/out/demo.1.20.1.stdout" "$work/out/demo.2.20.3.stdout" && fail "seed 2 gave seed 1's window report"

[ $failures -eq 0 ] && echo "every thread count gave the one-thread run's files"
exit $((failures > 0))
