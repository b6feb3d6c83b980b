#!/bin/sh
# The R package as a user gets it: its source tarball under R CMD check (the
# package's tests, its examples and its vignette, with the engine compiled
# from the sources the tarball carries), failing on any ERROR or WARNING; then
# the libraries that install compiled, held to the checks of the build's own;
# given a BUILD of the checkout, the same output from both; last BiocCheck,
# offline, failing on any ERROR.
#   tests/rpkg/check.sh WORKDIR [BUILD]
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "${1:?usage: check.sh WORKDIR}"
work=$(cd "$1" && pwd)
tarball=$("$src/tools/rpkg-tarball.sh" "$work")

cd "$work"
rm -rf brenvik.Rcheck
checked=0
# No build of the checkout may stand in for the tarball's own.
env -u BRENVIK_BUILD -u LD_PRELOAD _R_CHECK_FORCE_SUGGESTS_=true \
  R CMD check --no-manual "$tarball" >check.log 2>&1 || checked=$?
cat check.log
fail() { echo "FAIL: $*"; exit 1; }
[ "$checked" -eq 0 ] || fail "R CMD check exited with status $checked"
status=$(sed -n 's/^Status: //p' check.log)
case $status in
  "") fail "R CMD check printed no status" ;;
  *ERROR*|*WARNING*) fail "R CMD check: $status" ;;
esac
grep -q "engine built from" brenvik.Rcheck/00install.out || fail "the checked package did not compile its engine"

engine=brenvik.Rcheck/brenvik/engine
"$src/tests/host/check_symbols.sh" "$engine/brenvik_core.so" "$engine/brenvik_main.so" ||
  fail "the installed package's libraries"
# The host tests that load the two libraries by hand, on the installed copies
# (test_entry also needs a probe library of the build's own).
for t in test_files test_parameters test_pipeline; do
  env -u LD_PRELOAD BRENVIK_BUILD="$work/$engine" BRENVIK_SOURCE="$src" Rscript --vanilla "$src/tests/r/$t.R" \
    >"$t.log" 2>&1 || { cat "$t.log"; fail "tests/r/$t.R on the installed libraries"; }
done
if [ -n "${2:-}" ]; then
  env -u BRENVIK_BUILD -u LD_PRELOAD Rscript --vanilla "$src/tests/rpkg/same_output.R" brenvik.Rcheck "$2" ||
    fail "the installed engine's output"
fi

# The checks that need the network (CRAN and Bioconductor listings, the
# support site) are off; the release map comes from a file beside this one.
rm -rf bioccheck && mkdir bioccheck
BIOCONDUCTOR_CONFIG_FILE="$src/tests/rpkg/bioc-config.yaml" env -u BRENVIK_BUILD -u LD_PRELOAD Rscript -e "
  res <- BiocCheck::BiocCheck('$tarball', checkDir = 'bioccheck', \`no-check-CRAN\` = TRUE,
                              \`no-check-bioc-help\` = TRUE, \`no-check-dependencies\` = TRUE,
                              \`no-check-deprecated\` = TRUE)
  quit(status = if (length(res\$error)) 1 else 0)" >bioccheck.log 2>&1 || { cat bioccheck.log; fail "BiocCheck reported an ERROR"; }
bioc=$(grep -E '^[0-9]+ ERRORS' bioccheck.log)
echo "R CMD check: $status; installed libraries as expected; BiocCheck: $bioc"
