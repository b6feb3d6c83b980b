#!/usr/bin/env bash
# A file of the user's that happens to bear the output directory's marker
# name is no marker: the call refuses the directory, so neither that file nor
# the user's files of an output's name are replaced.
# Usage: foreign_marker_test.sh BRENVIK SIMDATA
set -u
brenvik=$1
simdata=$2
. "$(dirname "$0")/../../../tests/shell/checks.sh"

simulated "$simdata"
mkdir "$tmp/out"
printf 'my notes on the run\nx_peaks.narrowPeak\n' > "$tmp/out/.brenvik"
echo mine > "$tmp/out/x_peaks.narrowPeak"
"$brenvik" call -t "$tmp/sim/chip.bed.gz" -c "$tmp/sim/control.bed.gz" --chrom-sizes "$tmp/sim/genome.chrom.sizes" \
  -n x --outdir "$tmp/out" > /dev/null 2> "$tmp/err" && fail "a foreign marker's list trusted: the call ran"
grep -qF ".brenvik exists and was not written by brenvik" "$tmp/err" || fail "stderr: $(cat "$tmp/err")"
[ "$(cat "$tmp/out/x_peaks.narrowPeak")" = mine ] || fail "the user's x_peaks.narrowPeak was replaced"
[ "$(head -n 1 "$tmp/out/.brenvik")" = "my notes on the run" ] || fail "the user's .brenvik was rewritten"

# Nothing of the run's names there: the user's file is still not overwritten.
rm "$tmp/out/x_peaks.narrowPeak"
"$brenvik" call -t "$tmp/sim/chip.bed.gz" -c "$tmp/sim/control.bed.gz" --chrom-sizes "$tmp/sim/genome.chrom.sizes" \
  -n x --outdir "$tmp/out" > /dev/null 2> "$tmp/err" && fail "a foreign marker overwritten: the call ran"
grep -qF ".brenvik exists and was not written by brenvik" "$tmp/err" || fail "stderr: $(cat "$tmp/err")"
[ "$(head -n 1 "$tmp/out/.brenvik")" = "my notes on the run" ] || fail "the user's .brenvik was overwritten"
[ ! -e "$tmp/out/x_peaks.narrowPeak" ] || fail "the refused run wrote its peaks"

finish "a foreign marker"
