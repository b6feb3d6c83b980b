#!/bin/sh
# Writes brenvik-COMMAND(1) from `brenvik COMMAND --help`, so the manual
# lists every option the command takes with the help's own words, followed
# by the hand-written sections of TAIL (roff).
#   command-manpage.sh BRENVIK COMMAND SUMMARY TAIL OUT
set -eu
brenvik=${1:?usage: command-manpage.sh BRENVIK COMMAND SUMMARY TAIL OUT}
command=${2:?}
summary=${3:?}
tail=${4:?}
out=${5:?}
version=$("$brenvik" --version 2>&1 | sed -n 's/^brenvik //p')
[ -n "$version" ] || { echo "command-manpage.sh: $brenvik gave no version" >&2; exit 1; }
help=$("$brenvik" "$command" --help)
mkdir -p "$(dirname "$out")"
printf '%s\n' "$help" | awk -v version="$version" -v command="$command" -v summary="$summary" '
  # roff: backslashes and hyphens escaped, no line may start with . or '"'"'
  function roff(text) {
    gsub(/\\/, "\\e", text); gsub(/-/, "\\-", text)
    if (text ~ /^[.'"'"']/) text = "\\&" text
    return text
  }
  BEGIN {
    print ".TH BRENVIK\\-" toupper(command) " 1 \"\" \"brenvik " version "\" \"User Commands\""
    print ".SH NAME"
    print "brenvik\\-" command " \\- " roff(summary)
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
