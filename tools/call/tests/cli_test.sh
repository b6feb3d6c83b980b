#!/usr/bin/env bash
# brenvik call as a user runs it, on a small simulated data set: errors, the
# files and their order, the control mattering, reproducibility, and the
# output directory's ownership under a second run, foreign files and signals.
# Usage: cli_test.sh BRENVIK SIMDATA
set -u
brenvik=$1
simdata=$2
. "$(dirname "$0")/../../../tests/shell/checks.sh"

simulated "$simdata"
call() { "$brenvik" call -t "$chip" -c "$control" --chrom-sizes "$sizes" "$@"; }
outputs="x_peaks.narrowPeak x_summits.bed x_peaks.tsv x.log"

head -c 4096 "$brenvik" > "$tmp/binary.bed"
head -c 4096 "$brenvik" | gzip -c > "$tmp/binary.bed.gz"
printf 'chr1\t10\t60\tr\t0\t+\nchr1\t0\x00\t60\tr\t0\t+\n' > "$tmp/nul.bed"
head -c 30000 "$chip" > "$tmp/cut.bed.gz"

# description | expected exit status | text expected on stderr | arguments
while IFS='|' read -r what status message args; do
  eval "set -- $args"
  "$brenvik" "$@" > /dev/null 2> "$tmp/err"
  got=$?
  [ "$got" -eq "$status" ] || fail "$what: exit status $got, expected $status"
  grep -qF -- "$message" "$tmp/err" || fail "$what: stderr lacks '$message': $(cat "$tmp/err")"
  grep -q '^\[[EW]::' "$tmp/err" && fail "$what: a library's own message: $(grep '^\[[EW]::' "$tmp/err")"
  [ -e "$tmp/bad/x_peaks.narrowPeak" ] && fail "$what: left a narrowPeak behind"
  ls -A "$tmp/bad" 2> /dev/null | grep -q '^\.brenvik-tmp-' && fail "$what: left temporary files behind"
done <<ROWS
missing ChIP file|1|$tmp/none.bed|call -t "$tmp/none.bed" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/bad"
empty outdir|1|--outdir must name a directory, not ''|call -t "$chip" -c "$control" --chrom-sizes "$sizes" --outdir ""
fdr out of range|1|--fdr must be a number above 0 and at most 1, not '0'|call -t "$chip" -c "$control" --fdr 0 --outdir "$tmp/bad"
seed not a number|1|--seed must be a whole number|call -t "$chip" -c "$control" --seed x --outdir "$tmp/bad"
name with a slash|1|-n/--name must be a plain file name prefix|call -t "$chip" -c "$control" -n a/b --outdir "$tmp/bad"
unknown option|1|unknown option or stray argument '--fdrr'|call -t "$chip" -c "$control" --fdrr 1 --outdir "$tmp/bad"
outdir is a file|1|is not a directory|call -t "$chip" -c "$control" --chrom-sizes "$sizes" --outdir "$sizes"
tracks in an unknown format|1|--tracks must be bigwig or bedgraph, not 'wig'|call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/bad" --tracks wig
an unknown kind of track|1|--track-kinds takes a comma-separated list of pileup, fe, logp, cpm or all, not 'fe,,cpm'|call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/bad" --track-kinds fe,,cpm
no subcommand|1|Usage: brenvik call|peaks
binary ChIP file|1|$tmp/binary.bed: binary data of no format read here|call -t "$tmp/binary.bed" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/bad"
binary data compressed|1|$tmp/binary.bed.gz: binary data|call -t "$tmp/binary.bed.gz" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/bad"
binary control, format given|1|$tmp/binary.bed|call -t "$chip" -c "$tmp/binary.bed" -f bed --chrom-sizes "$sizes" -n x --outdir "$tmp/bad"
a NUL byte in a line|1|$tmp/nul.bed|call -t "$tmp/nul.bed" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/bad"
gzip cut inside a member|1|$tmp/cut.bed.gz: read error after line|call -t "$tmp/cut.bed.gz" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/bad"
binary sizes file|1|$tmp/binary.bed|call -t "$chip" -c "$control" --chrom-sizes "$tmp/binary.bed" -n x --outdir "$tmp/bad"
ROWS

# --help names every option with its default.
"$brenvik" call --help > "$tmp/help" || fail "--help exit status $?"
for option in -t -c -n --outdir -g --chrom-sizes -f --fragment-length --fdr --seed --threads --window-size \
    --mappable --blacklist --min-mapq --max-duplicates --swap-check --tracks --track-kinds --keep-run; do
  grep -qE -- "(^|[ ,])$option( |,|$)" "$tmp/help" || fail "--help does not list $option"
done
for default in "[brenvik]" "[auto]" "[estimated from the reads]" "[0.05]" "[1]" "[all cores the process may use]" "[100000]"; do
  grep -qF -- "$default" "$tmp/help" || fail "--help shows no default $default"
done

# A good run: the files, position order, summits inside their peaks, the log.
call -n x --outdir "$tmp/a" 2> "$tmp/err" || fail "good run: exit status $? $(cat "$tmp/err")"
for f in $outputs; do [ -s "$tmp/a/$f" ] || fail "good run: no $f"; done
[ -e "$tmp/a/x_run" ] && fail "the run directory was kept without --keep-run"
ls -A "$tmp/a" | grep -q '^\.brenvik-tmp-' && fail "temporary files left after a good run"
grep -qE '^\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\] #1 preparing' "$tmp/err" || fail "no timestamped progress on stderr"
grep -qF '#1 preparing' "$tmp/a/x.log" || fail "the log lacks the progress lines"
peaks=$(wc -l < "$tmp/a/x_peaks.narrowPeak")
[ "$peaks" -ge 20 ] || fail "only $peaks peaks on the simulated data"
awk 'NR == FNR { rank[$1] = NR; next }
     { r = rank[$1]; if (r < last_rank || (r == last_rank && $2 < last_start)) bad = 1; last_rank = r; last_start = $2 }
     END { exit bad }' "$sizes" "$tmp/a/x_peaks.narrowPeak" || fail "narrowPeak not in genome and position order"
paste "$tmp/a/x_peaks.narrowPeak" "$tmp/a/x_summits.bed" |
  awk '$2 + $10 != $12 || $12 < $2 || $12 >= $3 || $1 != $11 { bad = 1 } END { exit bad }' ||
  fail "a summit is not the peak's start plus its offset, inside the peak"
awk -F'\t' 'NF != 10 || $5 < 0 || $5 > 1000 || $9 < -log(0.05)/log(10) - 1e-9 { bad = 1 } END { exit bad }' \
  "$tmp/a/x_peaks.narrowPeak" || fail "a narrowPeak line is malformed or above the FDR bound"
for key in version command seed fragment_length_used fragment_length_source nsc rsc fdr_method chip_fragments frip swapped_calls; do
  grep -q "^# $key	" "$tmp/a/x_peaks.tsv" || fail "the table's header lacks $key"
done
[ "$(grep -vc '^#' "$tmp/a/x_peaks.tsv")" -eq $((peaks + 1)) ] || fail "the table does not hold a row per peak"
# What the pictures need: the profile the fragment length came from, and the
# calls at each FDR cut-off, growing with it, agreeing with the run's own count
# at its cut-off (0.05) and with every candidate at 1.
header() { sed -n "s/^# $1	//p" "$tmp/a/x_peaks.tsv"; }
header cross_correlation | tr , '\n' | awk -F: '$1 != NR || $2 == "" { bad = 1 } END { exit bad || NR != 1000 }' ||
  fail "the cross-correlation profile is not 1000 shift:value pairs"
header calls_at_fdr | tr , '\n' |
  awk -F: -v peaks="$peaks" -v candidates="$(header candidates)" \
    '$2 < last || $1 <= cut { bad = 1 } { last = $2; cut = $1 } $1 == 0.05 && $2 != peaks { bad = 1 }
     END { exit bad || last != candidates || NR < 5 }' || fail "calls at the FDR cut-offs: $(header calls_at_fdr)"
bedtools merge -i "$tmp/a/x_peaks.narrowPeak" > /dev/null 2> "$tmp/merge" || fail "bedtools merge: $(cat "$tmp/merge")"
bedtools intersect -u -a "$tmp/sim/truth.bed" -b "$tmp/a/x_peaks.narrowPeak" > "$tmp/found" 2> /dev/null &&
  [ "$(wc -l < "$tmp/found")" -ge $(($(wc -l < "$tmp/sim/truth.bed") * 8 / 10)) ] ||
  fail "fewer than 80 % of the planted regions found"

# Inputs as users name and write them: a byte-order mark before the first
# line (of the reads, compressed or not, or of the sizes), and paths with
# spaces, shell words, quotes and non-ASCII: the same peaks.
odd="$tmp/r\u00e9ads \$(touch pwned) \`touch pwned\` 'q' \"d\""
odd=$(printf "$odd")
mkdir -p "$odd"
{ printf '\xef\xbb\xbf'; zcat "$chip"; } > "$odd/chip bom.bed"
{ printf '\xef\xbb\xbf'; zcat "$chip"; } | gzip -c > "$odd/chip bom.bed.gz"
{ printf '\xef\xbb\xbf'; cat "$sizes"; } > "$odd/sizes bom.txt"
cp "$control" "$odd/control é.bed.gz"
# ChIP file | sizes file
while IFS='|' read -r reads table; do
  rm -rf "$odd/out" && mkdir "$odd/out"
  (cd "$odd/out" && "$brenvik" call -t "$reads" -c "$odd/control é.bed.gz" --chrom-sizes "$table" -n x --outdir "$odd/out/é \$(x)" \
    2> "$tmp/err") || fail "$reads, $table: exit status $? $(tail -n 1 "$tmp/err")"
  cmp -s "$tmp/a/x_peaks.narrowPeak" "$odd/out/é \$(x)/x_peaks.narrowPeak" || fail "$reads, $table: other peaks"
  [ -e "$odd/out/pwned" ] || [ -e "$tmp/pwned" ] && fail "$reads, $table: a path ran as a command"
done <<ROWS
$odd/chip bom.bed|$sizes
$odd/chip bom.bed.gz|$odd/sizes bom.txt
$chip|$odd/sizes bom.txt
ROWS

# Same seed, any number of workers: the same bytes; --fdr 1 gives more.
call -n x --outdir "$tmp/b" --threads 1 2> /dev/null || fail "one worker: exit status $?"
cmp -s "$tmp/a/x_peaks.narrowPeak" "$tmp/b/x_peaks.narrowPeak" || fail "the narrowPeak differs with one worker"
call -n x --outdir "$tmp/b" --fdr 1 --keep-run 2> /dev/null || fail "--fdr 1: exit status $?"
[ "$(wc -l < "$tmp/b/x_peaks.narrowPeak")" -gt "$peaks" ] || fail "--fdr 1 reports no more than the default"
[ -f "$tmp/b/x_run/manifest.tsv" ] || fail "--keep-run kept no run directory"

# Tracks: bigWig by default, gzipped bedGraph on asking; a run without them
# takes away an earlier run's.  The ChIP track holds every counted fragment
# over its fragment length (the few cut at a contig's ends aside).
call -n x --outdir "$tmp/b" --tracks 2> /dev/null || fail "--tracks: exit status $?"
for f in x_chip.bw x_control.bw; do [ -s "$tmp/b/$f" ] || fail "--tracks wrote no $f"; done
call -n x --outdir "$tmp/b" --tracks bedgraph 2> /dev/null || fail "--tracks bedgraph: exit status $?"
ls "$tmp/b" | grep -q '\.bw$' && fail "bedGraph tracks left the bigWig ones of the run before"
sed -n 's/^# \(chip_fragments\|fragment_length_used\)	//p' "$tmp/b/x_peaks.tsv" | paste -s > "$tmp/counted"
zcat "$tmp/b/x_chip.bedGraph.gz" | awk -v counted="$(cat "$tmp/counted")" '
  BEGIN { split(counted, c, "\t"); expected = c[1] * c[2] }
  /^track / { next } $2 < last_end && $1 == last_chrom { bad = 1 } { sum += ($3 - $2) * $4; last_end = $3; last_chrom = $1 }
  END { exit bad || sum > expected || sum < 0.999 * expected }' || fail "the ChIP bedGraph is not the counted fragments"
zcat "$tmp/b/x_control.bedGraph.gz" | awk '/^track / { next } $4 <= 0 { bad = 1 } { n++ } END { exit bad || n == 0 }' ||
  fail "the control bedGraph is empty or not positive"
# The kinds asked for, and only those: --track-kinds alone writes bigWig.
call -n x --outdir "$tmp/b" --tracks bedgraph --track-kinds all 2> /dev/null || fail "--track-kinds all: exit status $?"
for kind in chip control fold_enrichment minus_log10_p chip_cpm control_cpm; do
  [ -s "$tmp/b/x_$kind.bedGraph.gz" ] || fail "--track-kinds all wrote no x_$kind.bedGraph.gz"
done
call -n x --outdir "$tmp/b" --track-kinds FE,logp 2> /dev/null || fail "--track-kinds FE,logp: exit status $?"
[ "$(cd "$tmp/b" && ls | grep -E '\.(bw|bedGraph\.gz)$' | paste -sd ' ')" = "x_fold_enrichment.bw x_minus_log10_p.bw" ] ||
  fail "--track-kinds FE,logp left $(ls "$tmp/b" | paste -sd ' ')"
grep -qx '# track_kinds	fe,logp' "$tmp/b/x_peaks.tsv" || fail "the header does not record the kinds of track"
call -n x --outdir "$tmp/b" 2> /dev/null || fail "no tracks: exit status $?"
ls "$tmp/b" | grep -qE 'bedGraph|\.bw$' && fail "a run without tracks left the tracks of the run before"

# Several files of a sample are pooled: the ChIP in two halves gives the same peaks.
zcat "$chip" | awk -v d="$tmp" '{ print > (d "/half" (NR % 2) ".bed") }'
"$brenvik" call -t "$tmp/half0.bed" "$tmp/half1.bed" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/pool" \
  2> /dev/null || fail "pooled: exit status $?"
cut -f1-3 "$tmp/a/x_peaks.narrowPeak" > "$tmp/one.bed"
cut -f1-3 "$tmp/pool/x_peaks.narrowPeak" | cmp -s - "$tmp/one.bed" || fail "two halves of the ChIP give other peaks"
grep -qF "half0.bed,$tmp/half1.bed" "$tmp/pool/x_peaks.tsv" || fail "the table does not record both ChIP files"

# No call overlaps the blacklist: the first peak's place blacklisted is gone.
head -n 1 "$tmp/a/x_peaks.narrowPeak" | cut -f1-3 > "$tmp/black.bed"
call -n x --outdir "$tmp/black" --blacklist "$tmp/black.bed" 2> /dev/null || fail "--blacklist: exit status $?"
[ "$(bedtools intersect -u -a "$tmp/black/x_peaks.narrowPeak" -b "$tmp/black.bed" | wc -l)" -eq 0 ] ||
  fail "a call overlaps the blacklist"
[ "$(wc -l < "$tmp/black/x_peaks.narrowPeak")" -ge $((peaks - 2)) ] || fail "the blacklist took more than its peak"

# The control matters: against itself nothing, with a warning; swapped, almost nothing.
"$brenvik" call -t "$chip" -c "$chip" --chrom-sizes "$sizes" -n x --outdir "$tmp/self" 2> "$tmp/err" ||
  fail "self: exit status $?"
[ "$(wc -l < "$tmp/self/x_peaks.narrowPeak")" -eq 0 ] || fail "ChIP against itself gives calls"
grep -qF "ChIP and control look alike" "$tmp/err" || fail "no warning that ChIP and control look alike"
# The same file under another name is named as read as both; a pipe, readable once, is refused.
ln -s "$chip" "$tmp/also_chip.bed.gz"
"$brenvik" call -t "$chip" -c "$tmp/also_chip.bed.gz" --chrom-sizes "$sizes" -n x --outdir "$tmp/self2" 2> "$tmp/err" ||
  fail "self under another name: exit status $?"
grep -qF "ChIP and control look alike ($chip is read as both; correlation" "$tmp/err" ||
  fail "self under another name: $(grep warning "$tmp/err")"
rm -f "$tmp/both" && mkfifo "$tmp/both"
timeout 20 "$brenvik" call -t "$tmp/both" -c "$tmp/both" -f bed --chrom-sizes "$sizes" -n x --outdir "$tmp/pipe" 2> "$tmp/err"
got=$?
[ "$got" -eq 1 ] && grep -qxF "brenvik call: error: $tmp/both is given as both ChIP and control, and a pipe can be read only once" "$tmp/err" ||
  fail "one pipe as ChIP and control: exit status $got, $(tail -n 1 "$tmp/err")"
[ -e "$tmp/pipe" ] && fail "one pipe as ChIP and control: made its outdir"
"$brenvik" call -t "$control" -c "$chip" --chrom-sizes "$sizes" -n x --outdir "$tmp/swap" 2> /dev/null ||
  fail "swapped: exit status $?"
[ "$(wc -l < "$tmp/swap/x_peaks.narrowPeak")" -le $((peaks / 100)) ] || fail "the swapped pair gives over 1 % of the calls"

# --call-summits: the same regions, a line per supported maximum, each summit
# inside its region and distinct from the other lines' of the region.
call -n x --call-summits --outdir "$tmp/summits" 2> /dev/null || fail "--call-summits: exit status $?"
cut -f1-3 "$tmp/summits/x_peaks.narrowPeak" | uniq > "$tmp/summit_regions"
cut -f1-3 "$tmp/a/x_peaks.narrowPeak" | cmp -s - "$tmp/summit_regions" || fail "--call-summits changed the regions"
awk -F'\t' '$10 < 0 || $2 + $10 >= $3 || seen[$1 FS $2 FS $3 FS $10]++ { bad = 1 } END { exit bad }' \
  "$tmp/summits/x_peaks.narrowPeak" || fail "--call-summits: a summit outside its region, or given twice"
grep -q "^# call_summits	1" "$tmp/summits/x_peaks.tsv" || fail "--call-summits: not in the header"
# Two sites 235 bp apart on 200-bp fragments: one region with a shallow dip,
# which --call-summits reports with a summit on each site.
mkdir "$tmp/two"
printf 'chrT\t50000\n' > "$tmp/two/sizes"
awk 'BEGIN { for (i = 0; i < 500; i++) { p = (i * 7919) % 49000; print "chrT\t" p "\t" p + 50 "\tb\t0\t" (i % 2 ? "+" : "-") }
             for (k = 0; k < 2; k++) for (i = 0; i < 60; i++) { m = 20000 + 235 * k + (i * 37) % 120 - 60
               if (i % 2 == 0) print "chrT\t" m - 100 "\t" m - 50 "\ts\t0\t+"; else print "chrT\t" m + 50 "\t" m + 100 "\ts\t0\t-" } }' \
  > "$tmp/two/chip.bed"
awk 'BEGIN { for (i = 0; i < 500; i++) { p = (i * 6007 + 13) % 49000; print "chrT\t" p "\t" p + 50 "\tb\t0\t" (i % 2 ? "+" : "-") } }' \
  > "$tmp/two/control.bed"
for summits in "" --call-summits; do
  "$brenvik" call -t "$tmp/two/chip.bed" -c "$tmp/two/control.bed" --chrom-sizes "$tmp/two/sizes" --fragment-length 200 \
    -n x --outdir "$tmp/two/out$summits" $summits 2> /dev/null || fail "two sites $summits: exit status $?"
done
[ "$(wc -l < "$tmp/two/out/x_peaks.narrowPeak")" -eq 1 ] || fail "two close sites: not one region"
awk -F'\t' '{ s = $2 + $10; if (s > 19960 && s < 20060) a++; if (s > 20180 && s < 20290) b++ } END { exit !(NR == 2 && a == 1 && b == 1) }' \
  "$tmp/two/out--call-summits/x_peaks.narrowPeak" ||
  fail "--call-summits: not a summit on each of two close sites: $(cut -f1-3,10 "$tmp/two/out--call-summits/x_peaks.narrowPeak")"

# Without a control: the ChIP's own background finds the planted regions, and
# the log and header say what it cannot correct; the swapped pair does not apply.
"$brenvik" call -t "$chip" --chrom-sizes "$sizes" -n x --swap-check --outdir "$tmp/alone" 2> "$tmp/err" ||
  fail "no control: exit status $? $(cat "$tmp/err")"
grep -qF "no control: the background is the ChIP's own" "$tmp/alone/x.log" || fail "no control: the log does not say so"
grep -qF "the swapped-pair check does not apply" "$tmp/alone/x.log" || fail "no control: the swapped pair said to apply"
grep -q "^# background	no control: .*copy-number gains" "$tmp/alone/x_peaks.tsv" || fail "no control: not in the header"
grep -q "^# swapped_calls	not applicable" "$tmp/alone/x_peaks.tsv" || fail "no control: a swapped count in the header"
grep -q "warning" "$tmp/err" && fail "no control: a warning: $(grep warning "$tmp/err")"
bedtools intersect -u -a "$tmp/sim/truth.bed" -b "$tmp/alone/x_peaks.narrowPeak" > "$tmp/found" 2> /dev/null &&
  [ "$(wc -l < "$tmp/found")" -ge $(($(wc -l < "$tmp/sim/truth.bed") * 8 / 10)) ] ||
  fail "no control: fewer than 80 % of the planted regions found"

# Ownership: a directory of the user's (by default the current one), a
# user's file named like an output, results put inside a kept run directory,
# a held lock.
mkdir "$tmp/mine" && echo mine > "$tmp/mine/notes.txt" && cp "$chip" "$tmp/mine/chip.bed.gz"
(cd "$tmp/mine" && "$brenvik" call -t chip.bed.gz -c "$control" --chrom-sizes "$sizes" 2> "$tmp/err") ||
  fail "into the current directory: exit status $? $(cat "$tmp/err")"
[ -s "$tmp/mine/brenvik_peaks.narrowPeak" ] || fail "into the current directory: no peaks there"
[ "$(cat "$tmp/mine/notes.txt")" = mine ] && cmp -s "$chip" "$tmp/mine/chip.bed.gz" ||
  fail "into the current directory: the user's files changed"
[ "$(LC_ALL=C ls -A "$tmp/mine" | tr '\n' ' ')" = ".brenvik brenvik.log brenvik_peaks.narrowPeak brenvik_peaks.tsv brenvik_summits.bed chip.bed.gz notes.txt " ] ||
  fail "into the current directory: left $(ls -A "$tmp/mine" | tr '\n' ' ')"
call -n x --outdir "$tmp/k" --keep-run 2> /dev/null || fail "--keep-run: exit status $?"
mkdir "$tmp/k/x_run/results" && echo 871 > "$tmp/k/x_run/results/regions.txt" && echo mine > "$tmp/k/x_run/notes.txt"
cp "$tmp/k/x_peaks.narrowPeak" "$tmp/k.before"
for keep in --keep-run ""; do
  # shellcheck disable=SC2086
  call -n x --outdir "$tmp/k" --fdr 0.01 $keep 2> "$tmp/err" && fail "replaced a kept run holding the user's files ($keep)"
  grep -qF "$tmp/k/x_run holds notes.txt, results/, which brenvik did not write there" "$tmp/err" ||
    fail "kept run holding the user's files: $(tail -n 1 "$tmp/err")"
  [ "$(cat "$tmp/k/x_run/results/regions.txt" "$tmp/k/x_run/notes.txt")" = "$(printf '871\nmine')" ] ||
    fail "the files put into a kept run changed ($keep)"
  cmp -s "$tmp/k/x_peaks.narrowPeak" "$tmp/k.before" && [ -s "$tmp/k/x_run/manifest.tsv" ] ||
    fail "a refused run changed the earlier results ($keep)"
done
rm -r "$tmp/k/x_run/results" "$tmp/k/x_run/notes.txt"
call -n x --outdir "$tmp/k" 2> /dev/null || fail "a kept run of our files alone was not replaced: exit status $?"
[ -e "$tmp/k/x_run" ] && fail "the earlier kept run outlived a run without --keep-run"
echo mine > "$tmp/a/y_peaks.narrowPeak"
call -n y --outdir "$tmp/a" 2> "$tmp/err" && fail "overwrote a user's file named like an output"
[ "$(cat "$tmp/a/y_peaks.narrowPeak")" = mine ] || fail "the user's y_peaks.narrowPeak changed"
grep -qF "was not written by brenvik" "$tmp/err" || fail "user's file: $(cat "$tmp/err")"
# Earlier versions' lock, a directory holding its owner's process id: a live
# owner holds it, a gone one (a killed run) leaves it to be taken over.
sleep 30 &
holder=$!
mkdir "$tmp/a/.brenvik-lock" && echo "$holder" > "$tmp/a/.brenvik-lock/pid"
call -n x --outdir "$tmp/a" 2> "$tmp/err" && fail "ran while another run held the lock"
grep -qF "is in use by another brenvik run" "$tmp/err" || fail "held lock: $(cat "$tmp/err")"
kill "$holder" 2> /dev/null; wait "$holder" 2> /dev/null
call -n x --outdir "$tmp/a" 2> "$tmp/err" || fail "a lock whose owner is gone was not taken over: $(cat "$tmp/err")"
[ -e "$tmp/a/.brenvik-lock" ] && fail "the lock outlived its run"

# Signals: a run blocked on its input stops within a second on SIGTERM and
# SIGINT, leaving the earlier run's files of its name as they were; a killed
# run's leftovers go with the next run.
mkdir "$tmp/earlier" && (cd "$tmp/a" && cp $outputs "$tmp/earlier/")
for signal in TERM INT; do
  rm -f "$tmp/fifo" && mkfifo "$tmp/fifo"
  "$brenvik" call -t "$tmp/fifo" -c "$control" -f bed --chrom-sizes "$sizes" -n x --outdir "$tmp/a" 2> "$tmp/err" &
  pid=$!
  await_said "$tmp/err" "#1 ChIP reads from" || fail "SIG$signal: never came to read its input"
  kill -"$signal" "$pid"
  for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2> /dev/null && { fail "SIG$signal: still running after a second"; kill -9 "$pid"; }
  wait "$pid"
  got=$?
  expected=$([ "$signal" = TERM ] && echo 143 || echo 130)
  [ "$got" -eq "$expected" ] || fail "SIG$signal: exit status $got, expected $expected"
  for f in $outputs; do cmp -s "$tmp/earlier/$f" "$tmp/a/$f" || fail "SIG$signal: the earlier $f changed"; done
  ls -A "$tmp/a" | grep -q "^\.brenvik-tmp-" && fail "SIG$signal: temporary files left behind: $(ls -A "$tmp/a" | tr "\n" " ")"
done
"$brenvik" call -t "$tmp/fifo" -c "$control" -f bed --chrom-sizes "$sizes" -n x --outdir "$tmp/a" 2> "$tmp/err" &
pid=$!
await_said "$tmp/err" "#1 ChIP reads from" || fail "SIGKILL: never came to read its input"
kill -9 "$pid"; wait "$pid" 2> /dev/null
ls -A "$tmp/a" | grep -q '^\.brenvik-tmp-' || fail "the killed run left no temporary files (test is void)"
call -n x --outdir "$tmp/a" 2> /dev/null || fail "the run after a killed one failed"
ls -A "$tmp/a" | grep -q '^\.brenvik-tmp-' && fail "the next run left the killed run's temporary files"
[ "$(cat "$tmp/a/y_peaks.narrowPeak")" = mine ] || fail "the cleanup touched the user's file"

# --parent-pid: the run stops when that process is gone.
sleep 30 &
parent=$!
"$brenvik" call -t "$tmp/fifo" -c "$control" -f bed --chrom-sizes "$sizes" -n z --outdir "$tmp/a" --parent-pid "$parent" 2> "$tmp/err" &
pid=$!
await_said "$tmp/err" "#1 ChIP reads from" || fail "--parent-pid: never came to read its input"
kill "$parent"; wait "$parent" 2> /dev/null
for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$pid" 2> /dev/null && { fail "--parent-pid: still running a second after the parent ended"; kill -9 "$pid"; }
wait "$pid" 2> /dev/null

finish
