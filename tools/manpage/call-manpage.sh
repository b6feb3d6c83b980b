#!/bin/sh
# Writes brenvik-call(1) from `brenvik call --help`, so the manual lists every
# option the command takes with the help's own words, followed by the
# hand-written sections of TAIL (roff).
#   call-manpage.sh BRENVIK TAIL OUT
set -eu
brenvik=${1:?usage: call-manpage.sh BRENVIK TAIL OUT}
tail=${2:?}
out=${3:?}
version=$("$brenvik" --version 2>&1 | sed -n 's/^brenvik //p')
[ -n "$version" ] || { echo "call-manpage.sh: $brenvik gave no version" >&2; exit 1; }
help=$("$brenvik" call --help)
mkdir -p "$(dirname "$out")"
printf '%s\n' "$help" | awk -v version="$version" '
  # roff: backslashes and hyphens escaped, no line may start with . or '"'"'
  function roff(text) {
    gsub(/\\/, "\\e", text); gsub(/-/, "\\-", text)
    if (text ~ /^[.'"'"']/) text = "\\&" text
    return text
  }
  BEGIN {
    print ".TH BRENVIK\\-CALL 1 \"\" \"brenvik " version "\" \"User Commands\""
    print ".SH NAME"
    print "brenvik\\-call \\- call the peaks of a ChIP sample against its control"
  }
  # a blank line parts two paragraphs, and is dropped next to a heading
  /^Usage: / { sub(/^Usage: /, ""); print ".SH SYNOPSIS"; print ".B " roff($0); print ".SH DESCRIPTION"; texts = pending = 0; next }
  /^[A-Za-z][^:]*:$/ { sub(/:$/, ""); print ".SH " toupper(roff($0)); texts = pending = 0; next }
  /^$/ { if (texts) pending = 1; next }
  pending { print ".PP"; pending = 0 }
  { texts = 1 }
  # an option: its names and value, two or more spaces, its help
  /^  -/ {
    line = $0; sub(/^  /, "", line)
    names = line; sub(/  +.*/, "", names)
    text = line; if (!sub(/^[^ ]+( [^ ]+)*  +/, "", text)) text = ""
    print ".TP"; print ".B " roff(names); if (text != "") print roff(text)
    next
  }
  { line = $0; sub(/^ +/, "", line); print roff(line) }
' > "$out.tmp"
cat "$tail" >> "$out.tmp"
mv "$out.tmp" "$out"
