#!/bin/sh
# The README's R lines as written, from a checkout after `make demo`: the
# package installed as `make rpkg` installs it (build/rlib, vignette built),
# the built libraries under build/, and the demo's reads as chip.bam and
# input.bam in the current directory.
#   readme_r.sh SOURCE_DIR BUILD_DIR
set -eu
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build"
"$src/tools/rpkg-install.sh" "$build" "$work/build/rlib" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: the package did not install"; exit 1; }
for f in brenvik_core.so brenvik_main.so; do ln -s "$build/$f" "$work/build/$f"; done
"$build/brenvik-simdata" --outdir "$work/data" --seed 1 >/dev/null
for pair in chip:chip control:input; do
  from=${pair%%:*} to=${pair#*:}
  zcat "$work/data/$from.bed.gz" | bedtools bedtobam -i stdin -g "$work/data/genome.chrom.sizes" >"$work/$to.bam"
done
cd "$work"
env -u BRENVIK_BUILD Rscript --vanilla "$src/tests/readme/run_r_blocks.R" "$src/README.md"
