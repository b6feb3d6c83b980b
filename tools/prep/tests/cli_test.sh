#!/usr/bin/env bash
# brenvik-prep as a user runs it: exit status, where messages go, and the run
# directory left behind.  Usage: cli_test.sh PREP SIMDATA
set -u
prep=$1
simdata=$2
. "$(dirname "$0")/../../../tests/shell/checks.sh"

printf 'chr1\t1000\nchr2\t800\n' > "$tmp/g.sizes"
printf 'chr1\t10\t60\t.\t0\t+\nchrUn_a\t1\t40\t.\t0\t-\nchr2\t100\t150\t.\t0\t-\n' > "$tmp/chip.bed"
printf 'chr1\t10\t60\t.\t0\t+\nchr1\tten\t60\t.\t0\t+\n' > "$tmp/bad.bed"
cp "$tmp/chip.bed" "$tmp/control.bed"
common=(--control "$tmp/control.bed" --chrom-sizes "$tmp/g.sizes" --outdir "$tmp/run" --fragment-length 200)

# description | expected exit status | text expected on stderr | arguments
while IFS='|' read -r what status message args; do
  eval "set -- $args"
  "$prep" "$@" > "$tmp/out" 2> "$tmp/err"
  got=$?
  [ "$got" -eq "$status" ] || fail "$what: exit status $got, expected $status"
  grep -qF -- "$message" "$tmp/err" || fail "$what: stderr lacks '$message': $(cat "$tmp/err")"
  [ -e "$tmp/run" ] && fail "$what: left $tmp/run behind"
  ls -d "$tmp"/run.* > /dev/null 2>&1 && fail "$what: left a temporary directory behind"
done <<ROWS
missing chip file|1|cannot open $tmp/none.bed|--chip "$tmp/none.bed" "\${common[@]}"
non-numeric start|1|$tmp/bad.bed line 2: start (column 2) is not a whole number: 'ten'|--chip "$tmp/bad.bed" "\${common[@]}"
no sizes for BED|1|give --genome or --chrom-sizes|--chip "$tmp/chip.bed" --control "$tmp/control.bed" --outdir "$tmp/run"
unknown genome|1|unknown genome 'hg1'|--chip "$tmp/chip.bed" --control "$tmp/control.bed" --genome hg1 --outdir "$tmp/run"
both size sources|1|not both|--chip "$tmp/chip.bed" "\${common[@]}" --genome hg19
bad fragment length|1|--fragment-length must be a whole number from 1|--chip "$tmp/chip.bed" "\${common[@]}" --fragment-length 0
too few reads for the fragment length|1|fewer than 1000 reads on a strand; give --fragment-length|--chip "$tmp/chip.bed" --control "$tmp/control.bed" --chrom-sizes "$tmp/g.sizes" --outdir "$tmp/run"
missing outdir|1|--outdir DIR is required|--chip "$tmp/chip.bed" --control "$tmp/control.bed"
unknown option|1|unknown option or stray argument '--chipp'|--chipp x
nothing required|1|-t/--chip FILE, -c/--control FILE and --outdir DIR are required|
ROWS

# A read in three off the genome: kept going, said on stderr and in the summary.
"$prep" --chip "$tmp/chip.bed" "${common[@]}" > "$tmp/out" 2> "$tmp/err" || fail "good run: exit status $?"
grep -qF "warning: $tmp/chip.bed: 1 of 3 reads (33.3 %) are on contigs not in $tmp/g.sizes and were dropped: chrUn_a (1)" \
  "$tmp/err" || fail "no warning of the dropped read: $(cat "$tmp/err")"
for chrom in chr1 chr2; do
  grep -qE "^  $chrom +ChIP 1, control 1 reads" "$tmp/out" || fail "no progress line for $chrom"
done
grep -qF "dropped, not_in_genome: ChIP 1, control 1" "$tmp/out" || fail "summary lacks the drop"
grep -qF "ChIP reads on contigs not in the genome: chrUn_a (1)" "$tmp/out" || fail "the contig off the genome is not named"
[ "$(head -n 1 "$tmp/run/manifest.tsv")" = "$(printf 'brenvik_run_directory\t2')" ] || fail "manifest lacks the magic line"
grep -qxF "$(printf 'dropped_chip_not_in_genome\t1')" "$tmp/run/manifest.tsv" || fail "manifest lacks the drop"

grep -v chrUn_a "$tmp/chip.bed" > "$tmp/clean.bed"
"$prep" --chip "$tmp/clean.bed" --control "$tmp/clean.bed" --chrom-sizes "$tmp/g.sizes" --outdir "$tmp/run" --fragment-length 200 \
  > "$tmp/out" 2> "$tmp/err" || fail "clean run: exit status $?"
[ -s "$tmp/err" ] && fail "clean run wrote to stderr: $(cat "$tmp/err")"

# A directory holding a manifest.tsv of the user's own is never replaced.
mkdir "$tmp/mine" && printf 'sample\tcondition\n' > "$tmp/mine/manifest.tsv"
"$prep" --chip "$tmp/clean.bed" --control "$tmp/control.bed" --chrom-sizes "$tmp/g.sizes" --outdir "$tmp/mine" \
  > /dev/null 2> "$tmp/err" && fail "replaced a foreign directory"
grep -qF "is not a run directory" "$tmp/err" || fail "foreign directory: $(cat "$tmp/err")"
[ "$(cat "$tmp/mine/manifest.tsv")" = "$(printf 'sample\tcondition')" ] || fail "foreign manifest.tsv changed"

# A killed run leaves its directory under construction; the next run into
# the same place removes it, and only it: not one whose process lives, nor
# names of the user's that merely look alike.
mkfifo "$tmp/fifo"
"$prep" --chip "$tmp/fifo" --format bed "${common[@]}" > "$tmp/said" 2>&1 &
killed=$!
await_said "$tmp/said" "#1 ChIP reads from" || fail "SIGKILL: never came to read its input"
kill -9 "$killed"; wait "$killed" 2> /dev/null
ls -d "$tmp"/run.tmp-"$killed"-* > /dev/null 2>&1 || fail "the killed run left no directory (test is void)"
mkdir "$tmp/run.tmp-$$-abcdef" "$tmp/run.tmp-notes" "$tmp/run.old-12x-abcdef" "$tmp/runs.tmp-$killed-abcdef"
"$prep" --chip "$tmp/clean.bed" "${common[@]}" > /dev/null 2>&1 || fail "the run after a killed one: exit status $?"
ls -d "$tmp"/run.tmp-"$killed"-* > /dev/null 2>&1 && fail "the killed run's directory is still there"
for kept in "run.tmp-$$-abcdef" run.tmp-notes run.old-12x-abcdef "runs.tmp-$killed-abcdef"; do
  [ -d "$tmp/$kept" ] || fail "removed $kept, which is not a dead run's"
done
rm -rf "$tmp"/run.tmp-* "$tmp"/run.old-* "$tmp"/runs.tmp-*

"$prep" --help | grep -q -- "--chip FILE" || fail "--help shows no usage"

# The demo data set prepares cleanly and is the same for the same seed.
"$simdata" --outdir "$tmp/sim1" --seed 3 > /dev/null || fail "simdata exit status $?"
"$simdata" --outdir "$tmp/sim2" --seed 3 > /dev/null || fail "simdata exit status $?"
cmp -s "$tmp/sim1/chip.bed.gz" "$tmp/sim2/chip.bed.gz" || fail "simdata differs for one seed"
"$simdata" --outdir "$tmp/sim3" --seed x 2> "$tmp/err" && fail "simdata took --seed x"
"$prep" --chip "$tmp/sim1/chip.bed.gz" --control "$tmp/sim1/control.bed.gz" \
  --chrom-sizes "$tmp/sim1/genome.chrom.sizes" --outdir "$tmp/simrun" > /dev/null || fail "simdata output does not prepare"
[ -f "$tmp/simrun/manifest.tsv" ] || fail "no manifest for the simdata run"

# Stopped by SIGINT or SIGTERM, waiting on its input or at a few moments of
# its work: it says so, exits 130 or 143 and leaves nothing beside its target.
rm -f "$tmp/fifo" && mkfifo "$tmp/fifo"
for signal in INT TERM; do
  "$prep" --chip "$tmp/fifo" --format bed "${common[@]}" > "$tmp/said" 2> "$tmp/err" &
  pid=$!
  await_said "$tmp/said" "#1 ChIP reads from" || fail "SIG$signal: never came to read its input"
  kill -"$signal" "$pid"
  for _ in $(seq 20); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2> /dev/null && { fail "SIG$signal: still running after two seconds"; kill -9 "$pid"; }
  wait "$pid"
  got=$?
  [ "$got" -eq "$([ "$signal" = INT ] && echo 130 || echo 143)" ] || fail "SIG$signal: exit status $got"
  grep -qE "^brenvik-prep: (interrupted|stopped) \(SIG$signal\); removed what it had written$" "$tmp/err" ||
    fail "SIG$signal: said $(cat "$tmp/err")"
  ls -d "$tmp"/run.* > /dev/null 2>&1 && fail "SIG$signal: left $(ls -d "$tmp"/run.*)"
done
sim=(--chip "$tmp/sim1/chip.bed.gz" --control "$tmp/sim1/control.bed.gz" --chrom-sizes "$tmp/sim1/genome.chrom.sizes")
for delay in 0.005 0.01 0.015 0.02 0.025 0.03 0.035 0.04 0.05; do
  timeout --preserve-status -s INT "$delay" "$prep" "${sim[@]}" --outdir "$tmp/stopped" > /dev/null 2> "$tmp/err"
  got=$?
  case $got in
    0) [ -f "$tmp/stopped/manifest.tsv" ] || fail "after $delay s: finished without a manifest" ;;
    # Silent only when stopped before it began (during the program's loading).
    130) [ ! -s "$tmp/err" ] || grep -qF "interrupted (SIGINT)" "$tmp/err" || fail "after $delay s: said $(cat "$tmp/err")"
         [ -e "$tmp/stopped" ] && fail "after $delay s: left the run directory, saying $(cat "$tmp/err")" ;;
    *) fail "after $delay s: exit status $got: $(tail -n 1 "$tmp/err")" ;;
  esac
  ls -d "$tmp"/stopped.* > /dev/null 2>&1 && fail "after $delay s: left $(ls -d "$tmp"/stopped.*)"
  rm -rf "$tmp/stopped"
done

finish
