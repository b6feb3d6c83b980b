#!/bin/sh
# Installs the R package into BUILD/rlib (or LIB) with the engine of BUILD and
# its vignette built, so vignette("brenvik") works: R CMD INSTALL alone does
# not build vignettes, R CMD build does.  The build runs on a copy of rpkg/,
# so the checkout never holds a built vignette.  With --no-engine the
# installed package holds no copy of the engine and runs the brenvik on the
# PATH (make install, the Debian package); the vignette is still built with
# BUILD's.
#   tools/rpkg-install.sh BUILD [LIB] [--no-engine]
set -eu
checkout=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: rpkg-install.sh BUILD [LIB]}" && pwd)
lib=${2:-$build/rlib}
mkdir -p "$lib"
stage=$(mktemp -d "${TMPDIR:-/tmp}/brenvik-rpkg-XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp -R "$checkout/rpkg" "$stage/brenvik"
rm -rf "$stage/brenvik/tools/native" "$stage/brenvik/inst/engine"
version=$(sed -n 's/^Version: *//p' "$stage/brenvik/DESCRIPTION")
(cd "$stage" && BRENVIK_BUILD=$build R CMD build --no-manual brenvik >build.log 2>&1) ||
  { cat "$stage/build.log" >&2; echo "rpkg-install.sh: building the package and its vignette failed" >&2; exit 1; }
if [ "${3:-}" = --no-engine ]; then
  env -u BRENVIK_BUILD BRENVIK_ENGINE=none R CMD INSTALL --no-multiarch -l "$lib" "$stage/brenvik_$version.tar.gz"
else
  BRENVIK_BUILD=$build R CMD INSTALL --no-multiarch -l "$lib" "$stage/brenvik_$version.tar.gz"
fi
