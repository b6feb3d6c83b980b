#!/usr/bin/env bash
# brenvik call onto a full disk: a small tmpfs (skipped when it cannot be
# mounted) sized from far too small to just enough.  Each run either succeeds
# with the same files as on a roomy disk, or fails with an error that names
# the file it could not write, leaving nothing that looks finished and no lock
# (and an earlier run's result of the same name as it was).
# Last, the disk read-only.  Options after SIMDATA go to each call (--tracks:
# the disk also fills while the tracks are written; a hang counts as a failure).
# Usage: full_disk_test.sh BRENVIK SIMDATA [CALL OPTION...]
set -u
brenvik=$1
simdata=$2
shift 2
options=("$@")
tracks=""
case " ${options[*]-} " in
  *" --track-kinds all "*) tracks="x_chip.bw x_control.bw x_fold_enrichment.bw x_minus_log10_p.bw x_chip_cpm.bw x_control_cpm.bw" ;;
  *" --tracks "*) tracks="x_chip.bw x_control.bw" ;;
esac
tmp=$(mktemp -d)
disk=$tmp/disk
mkdir "$disk"
if ! mount -t tmpfs -o size=64m tmpfs "$disk" 2> /dev/null; then
  rm -rf "$tmp"
  echo "skipped: cannot mount a tmpfs (needs root)"
  exit 77
fi
trap 'umount "$disk"; rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$simdata" --outdir "$tmp/sim" --seed 5 > /dev/null || { echo "simdata failed"; exit 1; }
call() {
  timeout 120 "$brenvik" call -t "$tmp/sim/chip.bed.gz" -c "$tmp/sim/control.bed.gz" \
    --chrom-sizes "$tmp/sim/genome.chrom.sizes" -n x --outdir "$1" ${options[@]+"${options[@]}"} > /dev/null 2> "$tmp/err"
}
call "$tmp/roomy" || { echo "the run on a roomy disk failed: $(cat "$tmp/err")"; exit 1; }
finished="x_peaks.narrowPeak x_summits.bed x_peaks.tsv x.log x_run $tracks"

# A run on a disk of $1 kB: 0 when it succeeded as on the roomy disk.
on_disk_of() {
  rm -rf "${disk:?}"/*
  mount -o remount,size="$1"k "$disk" || { fail "cannot resize the tmpfs to $1 kB"; return 1; }
  local out=$disk/out
  if call "$out"; then
    for f in x_peaks.narrowPeak x_summits.bed $tracks; do
      cmp -s "$tmp/roomy/$f" "$out/$f" || fail "$1 kB: the run succeeded with another $f"
    done
    return 0
  fi
  local said
  said=$(grep '^brenvik call: error: ' "$tmp/err")
  case $said in
    *"$out/"*) ;;
    *) fail "$1 kB: the error names no file in the output directory: $(tail -n 1 "$tmp/err")" ;;
  esac
  case $said in
    *"No space left on device"*|*"disk full"*) ;;
    *) fail "$1 kB: the error does not say the disk is full: $said" ;;
  esac
  for f in $finished; do [ -e "$out/$f" ] && fail "$1 kB: $f left behind"; done
  ls -A "$out" 2> /dev/null | grep -qv '^\.brenvik$' && fail "$1 kB: left $(ls -A "$out" | tr '\n' ' ')"
  echo "$1 $said" >> "$tmp/errors"
  return 1
}

# The smallest disk the run fits on, in pages, by halving; then the sizes
# just below it, where the last files are being written.
low=0
high=65536
while [ $((high - low)) -gt 4 ]; do
  mid=$(((low + high) / 8 * 4))
  if on_disk_of "$mid"; then high=$mid; else low=$mid; fi
done
# With tracks the bisection ends in their writing, and the sizes below reach
# back into their earlier writes; the other stages have their own run.
more=""
[ -n "$tracks" ] && more="1536 2048 2560 3072 4096 6144"
for less in 4 8 12 16 20 24 28 32 36 40 44 48 52 56 64 128 1024 $more; do
  [ "$less" -lt "$high" ] || continue  # a run that writes little needs less than that
  on_disk_of $((high - less)) && fail "$((high - less)) kB: succeeded below the $high kB it needs"
done
on_disk_of "$high" || fail "$high kB: failed on the disk it fitted before"
# (The tracks are written side by side: which of them meets the full disk
# first varies, so any of them will do.)
stages="_run.tmp- x_peaks.narrowPeak x_peaks.tsv .brenvik-tmp-staged/.brenvik"
[ -n "$tracks" ] && stages="$(sed 's/ /|/g' <<< "$tracks")"
for stage in $stages; do
  grep -qE "$stage" "$tmp/errors" || fail "no failure while writing $stage (the sizes tried miss that stage)"
done

# An earlier complete result of the same name, with room for only half of
# the new run beside it: the run fails and the earlier files stay whole.
rm -rf "${disk:?}"/* && mount -o remount,size=65536k "$disk" && cp -a "$tmp/roomy" "$disk/out"
used=$(du -sk "$disk" | cut -f 1)
mount -o remount,size=$((used + high / 2))k "$disk" || fail "cannot resize the tmpfs"
call "$disk/out" && fail "succeeded beside the earlier result on half the room it needs"
grep -q "No space left on device" "$tmp/err" || fail "beside the earlier result: $(tail -n 1 "$tmp/err")"
for f in $(ls -A "$tmp/roomy"); do cmp -s "$tmp/roomy/$f" "$disk/out/$f" || fail "the earlier $f did not stay whole"; done
[ "$(ls -A "$disk/out")" = "$(ls -A "$tmp/roomy")" ] || fail "beside the earlier result: left $(ls -A "$disk/out" | tr '\n' ' ')"

# A read-only disk: the directory is named, whether it exists or not.
rm -rf "${disk:?}"/* && mkdir "$disk/existing" && mount -o remount,ro "$disk"
for out in "$disk/existing" "$disk/new"; do
  call "$out" && fail "wrote into the read-only $out"
  grep -qE -- "--outdir $out: Read-only file system" "$tmp/err" || fail "read-only $out: $(tail -n 1 "$tmp/err")"
done

[ "$failures" -eq 0 ] || { cat "$tmp/errors"; exit 1; }
echo "all checks passed (the run needs $high kB)"
