#!/usr/bin/env bash
# brenvik call and brenvik prep given hostile paths and names: each refused
# case exits 1 with one error line naming what is wrong, and writes nothing
# anywhere (nor leaves a directory it made); each accepted one writes its
# files under the names given, inside the output directory only, and no
# shell ever reads a path.
# Usage: hostile_paths_test.sh BRENVIK SIMDATA
set -u
brenvik=$1
simdata=$2
. "$(dirname "$0")/../../../tests/shell/checks.sh"

simulated "$simdata"
mkdir "$tmp/in" "$tmp/cwd"
: > "$tmp/in/empty.bed"
ln -s loop_b "$tmp/in/loop_a" && ln -s loop_a "$tmp/in/loop_b"
ln -s "$tmp/nowhere" "$tmp/in/dangling"
long() { printf "%${1}s" "" | tr ' ' a; }
# A directory path of $1 bytes under $tmp/deep, in components of at most 200.
path_of() {
  local path=$tmp/deep
  while [ $(($1 - ${#path})) -gt 201 ]; do path=$path/$(long 200); done
  echo "$path/$(long $(($1 - ${#path} - 1)))"
}
# The longest name whose every file fits a file name here (the run
# directory's temporary name included), from the refusal of a longer one.
fits=$("$brenvik" call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n "$(long 300)" --outdir "$tmp/o" 2>&1 |
  sed -n 's/.* would need \([0-9]*\) bytes, more than the \([0-9]*\) .*/\1 \2/p' | awk '{ print 300 - $1 + $2 }')
[ -n "$fits" ] || { echo "FAIL: a name of 300 bytes was not refused as too long"; exit 1; }
snapshot() { (cd "$tmp" && find . \( -path ./cwd -o -path ./err \) -prune -o -print | LC_ALL=C sort); }
before=$(snapshot)

# Refused: description | text expected on stderr | arguments (after the
# ChIP, control and sizes where the row does not give them)
while IFS='|' read -r what message args; do
  eval "set -- $args"
  (cd "$tmp/cwd" && "$brenvik" "$@") > /dev/null 2> "$tmp/err"
  got=$?
  [ "$got" -eq 1 ] || fail "$what: exit status $got, expected 1"
  grep -v '^\[' "$tmp/err" | grep -qF -- "$message" || fail "$what: stderr lacks '$message': $(tail -n 2 "$tmp/err")"
  [ "$(grep -c ': error: ' "$tmp/err")" -eq 1 ] || fail "$what: not one error line: $(cat "$tmp/err")"
  [ -z "$(ls -A "$tmp/cwd")" ] && [ "$(snapshot)" = "$before" ] ||
    fail "$what: wrote $(diff <(echo "$before") <(snapshot) | grep '^>' | head -n 3) $(ls -A "$tmp/cwd")"
  rm -rf "${tmp:?}/cwd/"* "$tmp/cwd/".[!.]* 2> /dev/null
done <<ROWS
ChIP a directory|cannot open $tmp/in: Is a directory|call -t "$tmp/in" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/o"
ChIP empty|$tmp/in/empty.bed: no read kept|call -t "$tmp/in/empty.bed" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/o"
ChIP a symlink loop|cannot open $tmp/in/loop_a: Too many levels of symbolic links|call -t "$tmp/in/loop_a" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/o"
control a dangling link|cannot open $tmp/in/dangling: No such file or directory|call -t "$chip" -c "$tmp/in/dangling" --chrom-sizes "$sizes" -n x --outdir "$tmp/o"
sizes a directory|$tmp/in|call -t "$chip" -c "$control" --chrom-sizes "$tmp/in" -n x --outdir "$tmp/o"
outdir a file|--outdir $sizes is not a directory|call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$sizes"
outdir under a file|cannot create --outdir $sizes/sub: Not a directory|call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$sizes/sub"
outdir a dangling link|--outdir $tmp/in/dangling is a symbolic link to $tmp/nowhere, which does not exist|call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/in/dangling"
outdir a symlink loop|--outdir $tmp/in/loop_a: Too many levels of symbolic links|call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/in/loop_a"
outdir past NAME_MAX|File name too long|call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/$(long 256)"
outdir past PATH_MAX|File name too long|call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$(path_of 4200)"
outdir near PATH_MAX, its lock past it|.brenvik-lock: File name too long|call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$(path_of 4090)"
name ..|-n/--name must be a plain file name prefix, not '..'|call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n .. --outdir "$tmp/o"
name with a slash|-n/--name must be a plain file name prefix, not '../x'|call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n ../x --outdir "$tmp/o"
name with a newline|-n/--name must not hold a tab, a newline or another control character, not 'a\\nb'|call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n "\$(printf 'a\\nb')" --outdir "$tmp/o"
name with a tab|-n/--name must not hold a tab, a newline|call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n "\$(printf 'a\\tb')" --outdir "$tmp/o"
name one byte too long|-n/--name is too long: the run's file|call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n "$(long $((fits + 1)))" --outdir "$tmp/o"
prep: ChIP a directory|cannot open $tmp/in: Is a directory|prep -t "$tmp/in" -c "$control" --chrom-sizes "$sizes" --outdir "$tmp/o"
prep: outdir a file|$sizes exists and is not a directory|prep -t "$chip" -c "$control" --chrom-sizes "$sizes" --outdir "$sizes"
prep: outdir a dangling link|$tmp/in/dangling exists and is not a directory|prep -t "$chip" -c "$control" --chrom-sizes "$sizes" --outdir "$tmp/in/dangling"
prep: outdir past NAME_MAX|File name too long|prep -t "$chip" -c "$control" --chrom-sizes "$sizes" --outdir "$tmp/$(long 250)"
ROWS

# Accepted: the same peaks as under a plain name, in files of the name given,
# inside the output directory and nowhere else.
"$brenvik" call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n x --outdir "$tmp/plain" 2> /dev/null ||
  fail "the plain run failed"
mkdir "$tmp/linked" && ln -s linked "$tmp/link"
before=$(snapshot)
n=0
while IFS='|' read -r what name outdir; do
  n=$((n + 1))
  name=$(printf -- '%b' "$name")
  outdir=$(printf -- '%b' "$outdir")
  (cd "$tmp/cwd" && "$brenvik" call -t "$chip" -c "$control" --chrom-sizes "$sizes" -n "$name" --outdir "$outdir" \
    > /dev/null 2> "$tmp/err") || fail "$what: exit status $? $(tail -n 1 "$tmp/err")"
  case $outdir in /*) at=$outdir ;; *) at=$tmp/cwd/$outdir ;; esac
  cut -f 1-3,5- "$at/${name}_peaks.narrowPeak" 2> /dev/null | cmp -s - <(cut -f 1-3,5- "$tmp/plain/x_peaks.narrowPeak") ||
    fail "$what: not the plain run's peaks in ${name}_peaks.narrowPeak"
  made=$(LC_ALL=C ls -A "$at" 2> /dev/null | tr '\n' '|')
  expected=$(printf '%s\0' .brenvik "$name.log" "${name}_peaks.narrowPeak" "${name}_peaks.tsv" "${name}_summits.bed" |
    LC_ALL=C sort -z | tr '\0\n' '|?')
  [ "$(printf '%s' "$made" | tr '\n' '?')" = "$expected" ] || fail "$what: the directory holds $made"
  [ -e "$tmp/pwned" ] || [ -e "$tmp/cwd/pwned" ] && fail "$what: a name ran as a command"
  if [ -L "$at" ]; then rm -rf "${at:?}"/* "$at"/.brenvik
  else top=${at#"$tmp"/}; rm -rf "${tmp:?}/${top%%/*}"  # with the parents it made
  fi
  mkdir -p "$tmp/cwd"
  [ -z "$(ls -A "$tmp/cwd")" ] && [ "$(snapshot)" = "$before" ] || fail "$what: wrote outside its directory"
done <<ROWS
a name and directory that begin with a dash|-x|-out
shell words and quotes|\$(touch pwned) \`touch pwned\` 'q' "d" ;x|$tmp/o \$(touch pwned) 'q'
a backslash and a dollar|a\\\\b\$HOME|$tmp/o\\\\\$PATH
bytes that are not UTF-8|\\xff\\xfex|$tmp/o\\xff
non-ASCII letters and spaces|réads é 1|$tmp/dir é/out put
a newline in the directory|x|$tmp/a\\nb
the longest name that fits|$(long "$fits")|$tmp/o
a directory near PATH_MAX|x|$(path_of 4000)
through a symbolic link|x|$tmp/link
ROWS
[ "$n" -eq 9 ] || fail "ran $n accepted rows"

# What a command prints as its result, onto a full disk: exit 1, saying so.
for words in "describe" "describe --settings" "--help" "--version" "call --help" "call --version"; do
  # shellcheck disable=SC2086
  "$brenvik" $words > /dev/full 2> "$tmp/err"
  got=$?
  [ "$got" -eq 1 ] && grep -qF "cannot write standard output: No space left on device" "$tmp/err" ||
    fail "brenvik $words onto a full disk: exit status $got, said $(cat "$tmp/err")"
done

finish
