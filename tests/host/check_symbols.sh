#!/usr/bin/env bash
# The two deliverables as the host's loader sees them:
#   brenvik_core exports exactly its entries, the 31 configuration variables
#     and the engine operations, and needs nothing beyond the C/C++ runtime;
#   brenvik_main exports exactly its two entries, carries no engine code,
#     leaves every operation it calls and every variable undefined for
#     brenvik_core to supply, and needs libR and the C/C++ runtime only.
set -u
core=$1 main=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

entries="BrenvikMain BrenvikMainSeeded"
variables="MIN_CNUM MAX_CNUM N_SIMS READ_LENGTH MAX_GAP MIN_FDR MAX_COUNT W_SIZE W_PER_C BIN_SIZE BIN_SIZE_M
  EXTENDED_REGION_SIZE PVAL_THRESH MAX_REG_EXT ELAND_PREFIX ELAND_SUFFIX SGR_PREFIX SGR_SUFFIX MAP_FILENAME
  INPUT_PREFIX INPUT_SUFFIX OUTPUT FINAL MIN_THRESH MAX_THRESH N_THRESHES N_CHRS N_BINS FILENAME_LENGTH START STOP"
# The operations the logging entry's pipeline calls: those of the serial
# pipeline, with the row simulation on threads (which makes and releases the
# tally arrays itself) in place of simulator window by window.
main_calls="getCname getMapFracts newWA freeWA freeCounts getWNReads getWCount newStarts freeStarts
  getNreadsStarts getStarts getScalingFactor newActThreshArray getActCounts freeActThreshArray simulateWindows
  findThresh findPeaks fprintfTagData getMaxFact getMaxExp newCache newData sortData fprintfData freeData
  Randomize RandomizeSeed safe_malloc fatal"
# Every operation brenvik_core exports: those above and the ones they build on.
core_operations="$main_calls newThreshArray freeThreshArray simulator RandomInteger binom choose factCache freeDatum getCnum getNewline
  getStartIndex getStopIndex getTags getTagsExtended getTermDiv getWMapFract initializeThreshArray insertData
  insertPeak insertStart mergeData mergeStarts mergeZscore mergesortData mergesortStarts mergesortZscore
  newActThresh newThresh newWindow powCache process safe_realloc simulate sortStarts toString"

count() { set -- $1; echo $#; }
[ "$(count "$variables")" -eq 31 ] || fail "expected 31 variables in this list"
[ "$(count "$main_calls")" -eq 30 ] || fail "expected 30 operations called by brenvik_main in this list"
[ "$(count "$core_operations")" -eq 65 ] || fail "expected 65 operations of brenvik_core in this list"

sorted() { tr -s ' \n' '\n\n' <<<"$1" | sed '/^$/d' | sort -u; }
core_defined=$(nm -D --defined-only "$core" | awk '{print $3}' | sort -u)
main_defined=$(nm -D --defined-only "$main" | awk '{print $3}' | sort -u)
main_undefined=$(nm -D --undefined-only "$main" | awk '{print $2}')
has() { grep -qx "$2" <<<"$1"; }

# Exactly these names, no more and no fewer.
same_set() { # WHAT ACTUAL EXPECTED
    local extra missing
    extra=$(comm -23 <(echo "$2") <(sorted "$3") | paste -sd' ')
    missing=$(comm -13 <(echo "$2") <(sorted "$3") | paste -sd' ')
    [ -z "$extra" ] || fail "$1 exports more than expected: $extra"
    [ -z "$missing" ] || fail "$1 does not export $missing"
}
same_set brenvik_core "$core_defined" "$entries $variables $core_operations"
same_set brenvik_main "$main_defined" "$entries"

# The names brenvik_main takes from brenvik_core are exactly the operations
# it calls and the variables.
main_unbound=$(comm -12 <(nm -D --undefined-only "$main" | awk '{print $2}' | sort -u) <(echo "$core_defined"))
extra=$(comm -23 <(echo "$main_unbound") <(sorted "$main_calls $variables") | paste -sd' ')
missing=$(comm -13 <(echo "$main_unbound") <(sorted "$main_calls $variables") | paste -sd' ')
[ -z "$extra" ] || fail "brenvik_main leaves undefined what it should not call: $extra"
[ -z "$missing" ] || fail "brenvik_main does not leave undefined $missing"
# No engine code inside brenvik_main, not even hidden: no operation defined
# and nothing of the engine's internal namespaces.
main_symbols=$(nm -C --defined-only "$main" 2>/dev/null | awk '{ $1 = ""; $2 = ""; print substr($0, 3) }')
for s in $core_operations; do
  grep -qE "^$s(\(|$)" <<<"$main_symbols" && fail "brenvik_main defines the operation $s"
done
engine_internals=$(grep -E '^(generator|simulation|parallel)::|LineScanner' <<<"$main_symbols" | head -3 | paste -sd' ')
[ -z "$engine_internals" ] || fail "brenvik_main carries engine code: $engine_internals"
# C++ names would not bind from the host: nothing of ours may be mangled.
grep -q '^_Z' <<<"$core_defined" && fail "brenvik_core exports mangled names"

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
for lib in $(needed "$core"); do
  case $lib in
    libc.so.*|libm.so.*|libstdc++.so.*|libgcc_s.so.*|libasan.so.*|libubsan.so.*) ;;
    *) fail "brenvik_core needs $lib" ;;
  esac
done
# brenvik_main: libR and the C/C++ runtime (the sanitizers' in that build).
main_needed=$(needed "$main" | grep -vE '^lib(asan|ubsan)\.so' | sort | paste -sd' ')
[ "$main_needed" = "libR.so libc.so.6 libgcc_s.so.1 libm.so.6 libstdc++.so.6" ] ||
  fail "brenvik_main needs $main_needed, not libR.so and the C/C++ runtime only"

[ $failures -eq 0 ] && echo "symbols and dependencies as expected"
exit $((failures > 0))
