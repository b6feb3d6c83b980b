#!/bin/sh
# Builds the R package's source tarball into OUTDIR, with the native sources
# bundled in: from a copy of rpkg/, so the checkout's own rpkg/ never holds a
# half-written bundle.  Prints the tarball's path.
#   tools/rpkg-tarball.sh OUTDIR
set -eu
checkout=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "${1:?usage: rpkg-tarball.sh OUTDIR}"
out=$(cd "$1" && pwd)
stage=$(mktemp -d "$out/rpkg-stage-XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp -R "$checkout/rpkg" "$stage/brenvik"
rm -rf "$stage/brenvik/tools/native" "$stage/brenvik/inst/engine"
sh "$stage/brenvik/tools/bundle-sources.sh" "$checkout" >&2
version=$(sed -n 's/^Version: *//p' "$stage/brenvik/DESCRIPTION")
rm -f "$out/brenvik_$version.tar.gz"
(cd "$out" && env -u BRENVIK_BUILD R CMD build "$stage/brenvik" >&2)
echo "$out/brenvik_$version.tar.gz"
