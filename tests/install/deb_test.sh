#!/usr/bin/env bash
# The Debian package as `make deb` makes it: its files (everything under /usr,
# the command, the parts, the R package, the workflow, the manual pages
# compressed, the copyright; no install manifest) and its dependencies (the
# runtime libraries and R, never a -dev package).  Where CI runs as root
# (CI=true) it is installed with apt-get, used as a user would from a
# directory outside the hidden checkout, and removed: no file of it may
# remain.
#   deb_test.sh SOURCE BUILD
set -u
source_dir=$(cd "${1:?usage: deb_test.sh SOURCE BUILD}" && pwd)
build=$(cd "${2:?}" && pwd)
tmp=$(mktemp -d /tmp/brenvik-deb-test-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

deb=$("$source_dir/tools/deb/build-deb.sh" "$build" "$tmp") || { echo "FAIL: make deb failed"; exit 1; }
case $(basename "$deb") in
  brenvik_*_"$(dpkg --print-architecture)".deb) ;;
  *) fail "the package is named $(basename "$deb")" ;;
esac
files=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
for wanted in /usr/bin/brenvik /usr/lib/brenvik/brenvik-prep /usr/lib/brenvik/brenvik-simdata \
  /usr/lib/brenvik/brenvik_core.so /usr/lib/brenvik/brenvik_main.so /usr/lib/R/site-library/brenvik/DESCRIPTION \
  /usr/lib/R/site-library/brenvik/R/brenvik /usr/lib/R/site-library/brenvik/doc/brenvik.html \
  /usr/share/brenvik/workflow/Snakefile \
  /usr/share/brenvik/workflow/scripts/sample_sheet.py /usr/share/man/man1/brenvik.1.gz \
  /usr/share/man/man1/brenvik-call.1.gz /usr/share/bash-completion/completions/brenvik \
  /usr/share/doc/brenvik/copyright /usr/share/doc/brenvik/README.md; do
  grep -qxF "$wanted" <<< "$files" || fail "the package lacks $wanted"
done
outside=$(grep -vE '^/(usr/?.*)?$' <<< "$files")
[ -z "$outside" ] && ! grep -qE 'install-manifest|/inst/engine/|__pycache__' <<< "$files" ||
  fail "the package holds files it should not: $outside $(grep -E 'install-manifest|/engine/|__pycache__' <<< "$files")"

depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',|' '\n\n' <<< "$depends" | awk '{ print $1 }')
for package in libhts3 zlib1g libstdc++6 r-base-core r-cran-processx; do
  grep -qxF "$package" <<< "$names" || fail "the package does not depend on $package: $depends"
done
grep -q -- '-dev$' <<< "$names" && fail "the package depends on a development package: $depends"

if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt="apt-get -o DPkg::Lock::Timeout=600 -y -q"
  if dpkg-query -W -f='${Status}' brenvik 2> /dev/null | grep -q "ok installed"; then
    fail "brenvik is installed already; the test would replace it"
  else
    trap '$apt remove brenvik > /dev/null 2>&1; rm -rf "$tmp"' EXIT
    $apt install "$deb" > "$tmp/apt.log" 2>&1 || { fail "apt-get install of the package failed"; cat "$tmp/apt.log"; }
    mkdir "$tmp/work"
    cp "$source_dir/tests/install/installed_checks.sh" "$tmp/"
    hidden="mount -t tmpfs none '$build' && mount -t tmpfs none '$source_dir' && [ ! -e '$build/brenvik' ]"
    env PATH=/usr/bin:/bin HOME="$tmp" unshare --mount sh -c "$hidden && bash '$tmp/installed_checks.sh' /usr '$tmp/work'" ||
      fail "the installed package, checkout hidden"
    $apt remove brenvik > "$tmp/apt.log" 2>&1 || { fail "apt-get remove brenvik failed"; cat "$tmp/apt.log"; }
    dpkg -s brenvik 2> /dev/null | grep -q '^Status: install ok installed' && fail "brenvik is installed still"
    # Every file of the package, and every directory of its own, is gone.
    while IFS= read -r path; do
      case $path in
        */brenvik/) [ -e "$path" ] && fail "apt-get remove left the directory $path" ;;
        */) ;;
        *) [ -e "$path" ] && fail "apt-get remove left $path" ;;
      esac
    done <<< "$files"
  fi
else
  echo "NOTE: the package was checked but not installed (only where CI=true runs as root)"
fi

[ "$failures" -eq 0 ] && echo "Debian package: files and dependencies as expected"
exit $((failures > 0))
