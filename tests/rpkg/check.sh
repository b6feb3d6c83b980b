#!/bin/sh
# The R package as a user gets it: its source tarball under R CMD check (the
# package's tests, its examples and its vignette, with the engine compiled
# from the sources the tarball carries), failing on any ERROR or WARNING; then
# the libraries that install compiled, held to the checks of the build's own.
#   tests/rpkg/check.sh WORKDIR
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
echo "R CMD check: $status; installed libraries as expected"
