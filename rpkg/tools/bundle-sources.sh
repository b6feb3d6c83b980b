#!/bin/sh
# Copies the sources of the native build (libraries and tools) from a project
# checkout into this package's tools/native, so that a source tarball built
# from the package compiles its own engine.  The checkout stays the one home
# of these sources; the copy is refreshed on every run and never committed.
#   tools/bundle-sources.sh CHECKOUT
set -eu
checkout=$(cd "${1:?usage: bundle-sources.sh CHECKOUT}" && pwd)
package=$(cd "$(dirname "$0")/.." && pwd)
dest="$package/tools/native"

[ -f "$checkout/CMakeLists.txt" ] && [ -f "$checkout/cmake/exports.map" ] ||
  { echo "bundle-sources.sh: $checkout is not a project checkout" >&2; exit 1; }

# The build definition, the engine, the entries and the tools the package
# installs; no tests, benchmarks or scripts.  Only tracked files when the checkout is a git work
# tree, so a stray file is never built into the shipped libraries.
wanted() {
  grep -E '^(CMakeLists\.txt|cmake/[^/]+|engine/[^/]+|driver/[^/]+|tools/CMakeLists\.txt|tools/main\.cpp|tools/(common|prep|simdata|call|tracks)/.+)$' |
    grep -Ev '(^|/)tests/'
}
if git -C "$checkout" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git -C "$checkout" ls-files | wanted)
else
  files=$(cd "$checkout" && find CMakeLists.txt cmake engine driver tools -type f | wanted)
fi

rm -rf "$dest"
mkdir -p "$dest"
(cd "$checkout" && printf '%s\n' "$files" | while IFS= read -r f; do
  mkdir -p "$dest/$(dirname "$f")"
  cp "$f" "$dest/$f"
done)
echo "brenvik: native sources bundled from $checkout"
