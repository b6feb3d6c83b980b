#!/usr/bin/env bash
# Two runs of the workflow into one output directory, from two working
# directories (snakemake locks only its own): while the first is held in its
# sample's call (BRENVIK_TEST_HOLD), the second is refused before any job and
# removes nothing, and the first ends with the sample's whole set.  Then a
# run stopped in that call (Ctrl-C: SIGINT to the call too) and the rerun
# after it, which ends with the whole set.
# Usage: test_shared_outdir.sh SOURCE_DIR BRENVIK SIMDATA
set -u
source_dir=$1
brenvik=$2
simdata=$3
. "$(dirname "$0")/../shell/checks.sh"
cd "$tmp" || exit 1
"$simdata" --outdir data --seed 3 > /dev/null || { echo "FAIL: brenvik-simdata"; exit 1; }
printf 'name\tchip\tcontrol\tgenome\nalpha\tchip.bed.gz\tcontrol.bed.gz\tgenome.chrom.sizes\n' > data/sheet.tsv
mkdir w1 w2
# workflow DIR: a run from working directory DIR into out/.
workflow() {
  (cd "$1" && snakemake -s "$source_dir/workflow/Snakefile" --config samples="$tmp/data/sheet.tsv" outdir="$tmp/out" \
     brenvik="$brenvik" threads=2 --cores 2)
}
whole_set() { for f in alpha_peaks.narrowPeak alpha_summits.bed alpha_peaks.tsv alpha.log; do [ -s "out/alpha/$f" ] || return 1; done; }

workflow w1 > first.log 2>&1 || { fail "the first run exited with $?"; tail -n 20 first.log; }
# A newer input reruns the sample's call, which waits in its scan until the gate opens.
touch data/chip.bed.gz
mkfifo gate
BRENVIK_TEST_HOLD="#2 candidate" BRENVIK_TEST_GATE=$tmp/gate workflow w1 > held.log 2>&1 &
held=$!
await_said held.log "held at" || fail "the held run never reached its call's scan: $(tail -n 5 held.log)"
ls -A out/alpha > before
workflow w2 > second.log 2>&1 && fail "a second run into the same outdir ran"
grep -qF "outdir $tmp/out is in use by another run of this workflow" second.log ||
  fail "the second run's error: $(grep -i error second.log | head -n 3)"
[ "$(ls -A out/alpha)" = "$(cat before)" ] || fail "the refused run changed the sample's directory: $(ls -A out/alpha | tr '\n' ' ')"
: > gate
wait "$held" || fail "the held run exited with $?: $(tail -n 5 held.log)"
whole_set || fail "the held run let go left $(ls -A out/alpha | tr '\n' ' ')"

# Stopped in its call, as Ctrl-C stops it: the workflow and the call get SIGINT.
touch data/chip.bed.gz
rm -f gate
BRENVIK_TEST_HOLD="#2 candidate" setsid bash -c "$(declare -f workflow); source_dir='$source_dir' tmp='$tmp' brenvik='$brenvik' workflow w1" \
  > stopped.log 2>&1 &
stopped=$!
await_said stopped.log "held at" || fail "the stopped run never reached its call's scan"
kill -INT -- "-$stopped"
wait "$stopped" && fail "the stopped run exited 0"
workflow w1 > rerun.log 2>&1 || fail "the run after a stopped one exited with $?: $(grep -i error rerun.log | head -n 3)"
whole_set || fail "the run after a stopped one left $(ls -A out/alpha | tr '\n' ' ')"
ls -A out/alpha | grep -q '^\.brenvik-tmp-' && fail "the run after a stopped one left $(ls -A out/alpha | tr '\n' ' ')"

# A lock name that is a link to someone's file: refused, the file untouched.
rm -f out/.brenvik-workflow.lock && echo keep > precious && ln -s "$tmp/precious" out/.brenvik-workflow.lock
workflow w1 > link.log 2>&1 && fail "a run took a lock that is a symbolic link"
[ "$(cat precious)" = keep ] || fail "the run wrote through the lock's symbolic link: $(cat precious)"
grep -qF "cannot take the lock $tmp/out/.brenvik-workflow.lock" link.log || fail "the linked lock's error: $(grep -i error link.log | head -n 3)"

finish "workflow runs sharing an outdir"
