#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when
# any is missing.  Runs apt-get as root, or through sudo otherwise.
set -eu
# The build, the tests and the demo; `tools/install-deps.sh bench` adds what the
# comparisons with the reference caller need; `tools/install-deps.sh install`
# installs only what `make install` and `make deb` need.
packages="cmake make g++ clang libclang-rt-14-dev pkg-config r-base-core r-base-dev libgtest-dev
  libbenchmark-dev libhts-dev libisal-dev libbigwig-dev zlib1g-dev valgrind bedtools samtools snakemake multiqc
  pandoc time dpkg-dev r-cran-processx r-cran-testthat r-cran-knitr r-cran-rmarkdown r-cran-xml2
  r-bioc-genomicranges r-bioc-rtracklayer r-bioc-bioccheck"
[ "${1:-}" = bench ] && packages="$packages macs linux-perf"
[ "${1:-}" = install ] && packages="cmake make g++ pkg-config r-base-core libhts-dev libisal-dev zlib1g-dev
  r-cran-processx r-cran-knitr r-cran-rmarkdown pandoc dpkg-dev"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
as_root=""
[ "$(id -u)" -eq 0 ] || as_root="sudo"
# Another install holding the dpkg lock is waited for, not failed on.
wait_lock="-o DPkg::Lock::Timeout=900"
$as_root apt-get $wait_lock update -qq
DEBIAN_FRONTEND=noninteractive $as_root apt-get $wait_lock install -y -qq --no-install-recommends $missing
