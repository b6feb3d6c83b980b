#!/usr/bin/env bash
# Runs every fuzz target in BIN_DIR at once: first once over the checked-in
# seeds and over three 10 MB inputs made here, then fuzzing for SECONDS each.
# Fails when any target reports a finding; the input that caused it is kept
# in the work directory and named in the output.
#   fuzz/run.sh BIN_DIR [SECONDS]
set -u
bin_dir=$1
seconds=${2:-30}
source_dir=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/brenvik-fuzz-XXXXXX")
mkdir -p "$work/tmp"

# Big inputs built from each target's valid seed: a 10 MB token line before
# it, its last number stretched to 10 MB of digits, 10 MB of blanks after it.
make_big_inputs() {
    local valid=$1 out=$2
    mkdir -p "$out"
    { head -c 10485760 /dev/zero | tr '\0' 'A'; printf '\n'; cat "$valid"; } >"$out/long_line"
    awk 'BEGIN { s = "9"; while (length(s) < 10485760) s = s s; s = substr(s, 1, 10485760) }
         { for (i = NF; i > 0; i--) if ($i ~ /^[0-9]+$/) { $i = s; break } print }' "$valid" >"$out/long_number"
    { head -n 1 "$valid" | tr -d '\n'; head -c 10485760 /dev/zero | tr '\0' ' '; printf '\n'; } >"$out/long_blanks"
}

fuzz_one() {
    local target=$1 name=${1#fuzz_}
    local seeds=$source_dir/corpus/$name log=$work/$name.log
    make_big_inputs "$seeds/valid" "$work/big/$name"
    mkdir -p "$work/corpus/$name"
    # The sanitizers' verdicts must end the run; leaks count as findings.
    export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1
    export TMPDIR=$work/tmp # the targets' scratch files go with the work directory
    "$bin_dir/$target" -artifact_prefix="$work/$name-" -rss_limit_mb=2048 -timeout=20 \
        "$work/big/$name"/* >"$log" 2>&1 &&
        "$bin_dir/$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$work/$name-" "$work/corpus/$name" "$seeds" >>"$log" 2>&1
}

targets=()
for path in "$bin_dir"/fuzz_*; do
    [ -x "$path" ] && [ -f "$path" ] && targets+=("$(basename "$path")")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets in $bin_dir" >&2
    exit 1
fi

pids=()
for target in "${targets[@]}"; do
    fuzz_one "$target" &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]} name=${targets[$i]#fuzz_}
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log" | tail -n 1)
        echo "$target: no finding in ${runs:-?} executions ($(ls "$source_dir/corpus/$name" | wc -l) seeds, 3 inputs of 10 MB)"
    else
        failed=1
        echo "$target: FINDING (log $work/$name.log)"
        grep -E '^(==[0-9]+==ERROR|SUMMARY|fuzz invariant|.*runtime error|artifact_prefix|Test unit written)' \
            "$work/$name.log" | head -n 20
    fi
done
[ $failed -eq 0 ] && rm -rf "$work"
exit $failed
