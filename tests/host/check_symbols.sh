#!/usr/bin/env bash
# The two deliverables as the host's loader sees them:
#   brenvik_core defines the entries, the 30 engine operations and the 31
#     configuration variables, and needs nothing beyond the C/C++ runtime;
#   brenvik_main defines only its entries, leaves the operations and variables
#     undefined for brenvik_core to supply, needs libR and not brenvik_core.
#     Its pipeline simulates windows with the hidden simulation core built into
#     both libraries, so simulator is the one operation it does not call.
set -u
core=$1 main=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

operations="getCname getMapFracts newWA freeWA freeCounts getWNReads getWCount newStarts freeStarts
  getNreadsStarts getStarts getScalingFactor newActThreshArray getActCounts freeActThreshArray newThreshArray
  simulator findThresh freeThreshArray findPeaks fprintfTagData getMaxFact getMaxExp newCache newData sortData
  fprintfData freeData Randomize fatal"
variables="MIN_CNUM MAX_CNUM N_SIMS READ_LENGTH MAX_GAP MIN_FDR MAX_COUNT W_SIZE W_PER_C BIN_SIZE BIN_SIZE_M
  EXTENDED_REGION_SIZE PVAL_THRESH MAX_REG_EXT ELAND_PREFIX ELAND_SUFFIX SGR_PREFIX SGR_SUFFIX MAP_FILENAME
  INPUT_PREFIX INPUT_SUFFIX OUTPUT FINAL MIN_THRESH MAX_THRESH N_THRESHES N_CHRS N_BINS FILENAME_LENGTH START STOP"
entries="BrenvikMain BrenvikMainSeeded"

set -- $operations; [ $# -eq 30 ] || fail "expected 30 operations in this list, have $#"
set -- $variables; [ $# -eq 31 ] || fail "expected 31 variables in this list, have $#"

core_defined=$(nm -D --defined-only "$core" | awk '{print $3}')
main_defined=$(nm -D --defined-only "$main" | awk '{print $3}')
main_undefined=$(nm -D --undefined-only "$main" | awk '{print $2}')
has() { grep -qx "$2" <<<"$1"; }

for s in $entries $operations $variables; do
  has "$core_defined" "$s" || fail "brenvik_core does not export $s"
done
for s in $operations $variables; do
  [ "$s" = simulator ] || has "$main_undefined" "$s" || fail "brenvik_main does not leave $s undefined"
  has "$main_defined" "$s" && fail "brenvik_main defines $s"
done
for s in $main_defined; do
  case " $entries " in *" $s "*) ;; *) fail "brenvik_main exports $s beyond its entries" ;; esac
done
for s in $entries; do has "$main_defined" "$s" || fail "brenvik_main does not export $s"; done
# C++ names would not bind from the host: nothing of ours may be mangled.
nm -D --defined-only "$core" | awk '{print $3}' | grep -q '^_Z' && fail "brenvik_core exports mangled names"

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
for lib in $(needed "$core"); do
  case $lib in
    libc.so.*|libm.so.*|libstdc++.so.*|libgcc_s.so.*|libasan.so.*|libubsan.so.*) ;;
    *) fail "brenvik_core needs $lib" ;;
  esac
done
needed "$main" | grep -qx 'libR.so' || fail "brenvik_main does not record NEEDED libR.so"
needed "$main" | grep -q 'brenvik_core' && fail "brenvik_main records a NEEDED on brenvik_core"

[ $failures -eq 0 ] && echo "symbols and dependencies as expected"
exit $((failures > 0))
