#!/usr/bin/env bash
# brenvik call stopped at each stage from the command line: SIGTERM, SIGINT,
# Ctrl-C (SIGINT to its process group), SIGHUP, SIGKILL, and the end of the
# process named by --parent-pid.  No process of the run (none whose command
# line names the output directory) may outlive it by more than a second or
# two, an earlier run's result of the same name must be left as it was and
# nothing of the stopped run's, and the next run in the same place must
# succeed and remove what the stopped one left.  Last, two runs started
# at once into one directory.
# Usage: interrupt_test.sh BRENVIK BENCHSIM
set -u
brenvik=$1
benchsim=$2
. "$(dirname "$0")/../../../tests/shell/checks.sh"

printf 'chr1\t6000000\nchr2\t4000000\n' > "$tmp/g.sizes"
"$benchsim" --outdir "$tmp/sim" --chrom-sizes "$tmp/g.sizes" --reads 600000 --seed 2 > /dev/null ||
  { echo "benchsim failed"; exit 1; }
head -n 20000 "$tmp/sim/chip.bed" > "$tmp/small_chip.bed"
head -n 20000 "$tmp/sim/control.bed" > "$tmp/small_control.bed"
head -n 300000 "$tmp/sim/chip.bed" > "$tmp/half_chip.bed"
mkfifo "$tmp/fifo"

# Live processes (zombies aside) whose command line holds $1.
naming() {
  local f pid
  for f in $(grep -laF -- "$1" /proc/[0-9]*/cmdline 2> /dev/null); do
    pid=${f#/proc/}; pid=${pid%/cmdline}
    grep -q '^State:[[:space:]]*Z' "/proc/$pid/status" 2> /dev/null || echo "$pid"
  done
}

# A quick complete run named x into $1.
small() {
  "$brenvik" call -t "$tmp/small_chip.bed" -c "$tmp/small_control.bed" --chrom-sizes "$tmp/g.sizes" -n x \
    --fragment-length 100 --fdr 1 --outdir "$1" 2> "$tmp/err"
}
earlier="x_peaks.narrowPeak x_summits.bed x_peaks.tsv x.log .brenvik"

# Each stage is held for the test: the preparation by its ChIP input, a FIFO
# nobody writes; the later stages by a pause point (BRENVIK_TEST_HOLD: a
# progress line, or "worker", the contig jobs' processes), so the stop lands
# there however fast the run or slow the machine.
# stage | ChIP input | pause point | text on stderr once there | how it is stopped | exit status
while IFS='|' read -r stage input hold said how status; do
  out="$tmp/out $stage \$(x) \`y\` é $how"  # a shell would read it; no other command line holds it
  what="$stage, $how"
  # An earlier run's complete result of the same name, which the stopped run must leave as it was.
  small "$out" || fail "$what: the earlier run failed"
  rm -rf "$tmp/earlier" && mkdir "$tmp/earlier" && (cd "$out" && cp $earlier "$tmp/earlier/")
  listed=$(ls -A "$out")
  parent=
  if [ "$how" = parent ]; then sleep 60 & parent=$!; fi
  # setsid: the run leads its own process group, as a command typed in a
  # terminal; --swap-check: the swapped pair's jobs run too; --tracks: a stage of its own.
  BRENVIK_TEST_HOLD=$hold env --default-signal=HUP setsid "$brenvik" call -t "$tmp/$input" -c "$tmp/sim/control.bed" -f bed \
    --chrom-sizes "$tmp/g.sizes" -n x --threads 2 --swap-check --tracks --outdir "$out" \
    ${parent:+--parent-pid "$parent"} 2> "$tmp/err" &
  for _ in $(seq 600); do grep -qF -- "$said" "$tmp/err" && break; sleep 0.1; done  # a sanitizer build on a busy machine is slow
  grep -qF -- "$said" "$tmp/err" || fail "$what: never said '$said': $(tail -n 3 "$tmp/err")"
  pids=$(naming "$out")
  [ -n "$pids" ] || fail "$what: no process of the run to stop (test is void)"
  [ "$hold" = worker ] && [ "$(echo "$pids" | wc -w)" -lt 3 ] && fail "$what: the workers are not running (test is void)"
  leader=$(awk '{ print $5 }' "/proc/$(echo "$pids" | head -n 1)/stat" 2> /dev/null)
  case $how in
    TERM|INT|HUP|KILL) kill -s "$how" $pids 2> /dev/null ;;  # every process of the run, as a careless user might
    Ctrl-C) kill -s INT -- "-$leader" ;;
    parent) kill "$parent"; wait "$parent" 2> /dev/null ;;
  esac
  for _ in $(seq 25); do [ -z "$(naming "$out")" ] && break; sleep 0.1; done
  [ -z "$(naming "$out")" ] || { fail "$what: processes live on: $(naming "$out")"; kill -9 $(naming "$out"); }
  wait "$!" 2> /dev/null
  got=$?
  [ "$got" -eq "$status" ] || fail "$what: exit status $got, expected $status"
  for f in $earlier; do cmp -s "$tmp/earlier/$f" "$out/$f" || fail "$what: the earlier $f changed"; done
  for f in x_run x_chip.bw x_control.bw; do [ -e "$out/$f" ] && fail "$what: $f left behind"; done
  if [ "$how" != KILL ]; then
    [ "$(ls -A "$out")" = "$listed" ] || fail "$what: left $(ls -A "$out" | tr '\n' ' ')"
    tail -n 1 "$tmp/err" | grep -qE '^brenvik call: (interrupted|stopped)[ :].*removed what it had written$' ||
      fail "$what: said $(tail -n 1 "$tmp/err")"
  fi
  small "$out" || fail "$what: the next run failed: $(tail -n 2 "$tmp/err")"
  [ "$(ls -A "$out" | grep -c '^\.brenvik-')" -eq 0 ] || fail "$what: the next run left $(ls -A "$out" | tr '\n' ' ')"
done <<ROWS
preparing|fifo||#1 ChIP reads from|TERM|143
preparing|fifo||#1 ChIP reads from|Ctrl-C|130
preparing|fifo||#1 ChIP reads from|HUP|129
preparing|fifo||#1 ChIP reads from|KILL|137
preparing|fifo||#1 ChIP reads from|parent|143
scanning|half_chip.bed|worker|held at worker|TERM|143
scanning|half_chip.bed|worker|held at worker|INT|130
scanning|half_chip.bed|worker|held at worker|Ctrl-C|130
scanning|half_chip.bed|worker|held at worker|KILL|137
scanning|half_chip.bed|worker|held at worker|parent|143
scoring|half_chip.bed|#3 scores|held at #3 scores|HUP|129
writing tracks|half_chip.bed|#5 coverage tracks|held at #5 coverage tracks|TERM|143
committing|half_chip.bed|done:|held at done:|INT|130
ROWS

# Under nohup (SIGHUP ignored from the start) a hang-up does not stop the
# run; SIGTERM still does.
out="$tmp/nohup"
BRENVIK_TEST_HOLD="#2 candidate" env --ignore-signal=HUP "$brenvik" call -t "$tmp/half_chip.bed" \
  -c "$tmp/sim/control.bed" --chrom-sizes "$tmp/g.sizes" -n x --outdir "$out" 2> "$tmp/err" &
run=$!
for _ in $(seq 300); do grep -qF "held at" "$tmp/err" && break; sleep 0.1; done
# A hang-up that stopped it would come before the SIGTERM sent after it (exit status 129).
kill -HUP "$run"
kill -TERM "$run"
wait "$run"
got=$?
[ "$got" -eq 143 ] || fail "nohup: a hang-up, then SIGTERM, gave exit status $got"

# Ctrl-C (timeout's SIGINT) at moments spread over the whole run (from 3 to
# 90 % of the time an uninterrupted one takes here and now, so a faster
# build or a slower machine moves the moments with it), into a new directory
# and into one holding a user's file: the run says it was interrupted and
# leaves the place as it found it.
mkdir "$tmp/user" && echo mine > "$tmp/user/notes.txt"
started=$(date +%s%N)
"$brenvik" call -t "$tmp/half_chip.bed" -c "$tmp/sim/control.bed" --chrom-sizes "$tmp/g.sizes" -n x \
  --outdir "$tmp/timed" 2> /dev/null || fail "the uninterrupted run failed"
took_ms=$((($(date +%s%N) - started) / 1000000))
rm -rf "$tmp/timed"
interrupted=0
for percent in 3 5 8 12 16 20 25 30 35 40 45 50 60 70 80 90; do
  delay=$(awk -v ms="$took_ms" -v p="$percent" 'BEGIN { printf "%.3f", ms * p / 100000 }')
  for out in "$tmp/timed" "$tmp/user"; do
    timeout --preserve-status -s INT "$delay" "$brenvik" call -t "$tmp/half_chip.bed" -c "$tmp/sim/control.bed" \
      --chrom-sizes "$tmp/g.sizes" -n x --outdir "$out" 2> "$tmp/err"
    got=$?
    left=$(ls -A "$out" 2> /dev/null | grep -v '^notes.txt$' | tr '\n' ' ')
    rm -rf "$tmp/timed" && find "$tmp/user" -mindepth 1 ! -name notes.txt -exec rm -rf {} +
    case $got in
      0) ;;
      130) interrupted=$((interrupted + 1))
           # Silent only when stopped before it began (during the program's loading).
           [ ! -s "$tmp/err" ] || grep -qxF "brenvik call: interrupted (SIGINT); removed what it had written" "$tmp/err" ||
             fail "Ctrl-C after $delay s: said $(tail -n 1 "$tmp/err")"
           [ -z "$left" ] || fail "Ctrl-C after $delay s into $out: left $left" ;;
      *) fail "Ctrl-C after $delay s: exit status $got: $(tail -n 1 "$tmp/err")" ;;
    esac
  done
done
[ "$interrupted" -ge 8 ] || fail "Ctrl-C: only $interrupted of 32 runs interrupted (test is void)"
[ "$(cat "$tmp/user/notes.txt")" = mine ] || fail "Ctrl-C: the user's file changed"

# Two runs started at once into one new directory: exactly one wins, and the
# other's error names the lock; the winner's files are whole.  The winner is
# held at its first stage until the loser has ended (a gate FIFO), so the two
# always overlap.
for trial in 1 2; do
  out="$tmp/both $trial"
  rm -f "$tmp/gate" && mkfifo "$tmp/gate"
  for run in 1 2; do
    BRENVIK_TEST_HOLD="#1 preparing" BRENVIK_TEST_GATE=$tmp/gate "$brenvik" call -t "$tmp/half_chip.bed" \
      -c "$tmp/sim/control.bed" --chrom-sizes "$tmp/g.sizes" -n x --fdr 1 --outdir "$out" 2> "$tmp/err$run" &
    eval "pid$run=$!"
  done
  for _ in $(seq 300); do
    grep -qs "is in use by another brenvik run" "$tmp/err1" "$tmp/err2" && grep -qs "^held at" "$tmp/err1" "$tmp/err2" && break
    sleep 0.1
  done
  : > "$tmp/gate"
  wait "$pid1"; status1=$?
  wait "$pid2"; status2=$?
  [ $((status1 + status2)) -eq 1 ] || fail "two at once, trial $trial: exit statuses $status1 and $status2"
  loser=$([ "$status1" -eq 1 ] && echo 1 || echo 2)
  grep -qF "is in use by another brenvik run: its lock $out/.brenvik-lock" "$tmp/err$loser" ||
    fail "two at once, trial $trial: the loser's error: $(tail -n 1 "$tmp/err$loser")"
  [ "$(grep -vc '^#' "$out/x_peaks.tsv")" -eq $(($(wc -l < "$out/x_peaks.narrowPeak") + 1)) ] ||
    fail "two at once, trial $trial: the table and the narrowPeak disagree"
  ls -A "$out" | grep -q '^\.brenvik-' && fail "two at once, trial $trial: left $(ls -A "$out" | tr '\n' ' ')"
done

# A user's file put in place of an earlier output while a run works (held
# just before it commits): the run refuses to replace it and fails, and the
# other earlier files stay as they were.
out="$tmp/replaced"
small "$out" || fail "replaced: the earlier run failed"
rm -rf "$tmp/earlier" && mkdir "$tmp/earlier" && (cd "$out" && cp $earlier "$tmp/earlier/")
rm -f "$tmp/gate" && mkfifo "$tmp/gate"
BRENVIK_TEST_HOLD="done:" BRENVIK_TEST_GATE=$tmp/gate "$brenvik" call -t "$tmp/half_chip.bed" -c "$tmp/sim/control.bed" \
  --chrom-sizes "$tmp/g.sizes" -n x --outdir "$out" 2> "$tmp/err" &
run=$!
for _ in $(seq 300); do grep -qF "held at" "$tmp/err" && break; sleep 0.1; done
echo mine > "$out/mine" && mv "$out/mine" "$out/x_peaks.tsv"
: > "$tmp/gate"
wait "$run"
got=$?
[ "$got" -eq 1 ] || fail "replaced: exit status $got"
grep -qxF "brenvik call: error: $out/x_peaks.tsv changed during the run, not written by brenvik; not replacing it" "$tmp/err" ||
  fail "replaced: said $(tail -n 1 "$tmp/err")"
[ "$(cat "$out/x_peaks.tsv")" = mine ] || fail "replaced: the user's file was replaced"
for f in x_peaks.narrowPeak x_summits.bed x.log; do cmp -s "$tmp/earlier/$f" "$out/$f" || fail "replaced: the earlier $f changed"; done
ls -A "$out" | grep -q '^\.brenvik-' && fail "replaced: left $(ls -A "$out" | tr '\n' ' ')"

# Twelve runs let go at once (through a gate fifo) into a directory whose lock
# a killed run left: an earlier version's lock directory or the lock file,
# holding a dead process id.  Each reads a fifo nobody writes, so a run that
# got in holds the lock until stopped: exactly one may be in, the others
# refused at once.
sleep 0 & dead=$!
wait "$dead"
for trial in $(seq 12); do
  out="$tmp/stale $trial"
  mkdir -p "$out" && printf 'brenvik_output_directory\t1\n' > "$out/.brenvik"
  if [ $((trial % 2)) -eq 1 ]; then mkdir "$out/.brenvik-lock" && echo "$dead" > "$out/.brenvik-lock/pid"
  else echo "$dead" > "$out/.brenvik-lock"; fi
  # The gate held open for writing, so each racer waits in its read, not in its open, for its line.
  rm -f "$tmp/gate" "$tmp"/race* && mkfifo "$tmp/gate" && exec 3<> "$tmp/gate"
  racers=
  for r in $(seq 12); do
    mkfifo "$tmp/race$r"
    (read -r _ < "$tmp/gate"; exec "$brenvik" call -t "$tmp/race$r" -c "$tmp/small_control.bed" -f bed \
      --chrom-sizes "$tmp/g.sizes" -n "r$r" --outdir "$out" 2> "$tmp/race$r.err") &
    racers="$racers $!"
  done
  printf '\n%.0s' $(seq 12) >&3
  exec 3>&-
  for _ in $(seq 50); do
    in=0
    for p in $racers; do kill -0 "$p" 2> /dev/null && in=$((in + 1)); done
    [ "$in" -le 1 ] && break
    sleep 0.1
  done
  refused=$(grep -lF "is in use by another brenvik run: its lock $out/.brenvik-lock is held" \
    "$tmp"/race*.err | wc -l)
  [ "$in" -eq 1 ] && [ "$refused" -eq 11 ] || fail "stale lock, trial $trial: $in runs in, $refused refused: $(cat "$tmp"/race*.err)"
  kill $racers 2> /dev/null
  wait
done

finish
