#!/usr/bin/env bash
# The file names the workflow expects of a call, held to the command's own
# (`brenvik describe`): a suffix renamed on one side only fails here, not in
# a cohort's run.  The workflow's own files (`_mqc.tsv`) are its business.
# Usage: contract_test.sh SNAKEFILE BRENVIK
set -u
snakefile=$1
brenvik=$2
described=$("$brenvik" describe | awk -F '\t' '$1 == "call_file_suffix" { print $2 }') ||
  { echo "brenvik describe failed"; exit 1; }
[ -n "$described" ] || { echo "brenvik describe lists no call file"; exit 1; }
failures=0
for suffix in $(grep -o 'sample_file("[^"]*")' "$snakefile" | sed 's/sample_file("\(.*\)")/\1/' | sort -u); do
  case $suffix in _mqc.*) continue ;; esac
  grep -qxF -- "$suffix" <<<"$described" || { echo "FAIL: the workflow expects NAME$suffix, which a call never writes"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] || exit 1
echo "every call file the workflow expects is one the command writes"
