#!/usr/bin/env bash
# `make install` and `make uninstall` as a user runs them, into a prefix of
# their own: the installed command, demo, call, R package and workflow run
# from a directory outside the checkout with the checkout and its build
# hidden (an empty file system mounted over both, in a mount namespace of
# this test's own; when that cannot be made, they stay in place and a NOTE
# says so); then the uninstall leaves the prefix as it was.  A second
# install over the first and a staged install (DESTDIR) uninstall alike.
#   install_test.sh SOURCE BUILD
set -u
source_dir=$(cd "${1:?usage: install_test.sh SOURCE BUILD}" && pwd)
build=$(cd "${2:?}" && pwd)
tmp=$(mktemp -d /tmp/brenvik-install-test-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

install_into() { # PREFIX [DESTDIR]
  DESTDIR=${2:-} cmake --install "$build" --prefix "$1" > "$tmp/install.log" 2>&1 ||
    { fail "the install into ${2:-}$1 failed"; cat "$tmp/install.log"; }
}
uninstall_from() { # PREFIX [DESTDIR]
  DESTDIR=${2:-} cmake -DPREFIX="$1" -P "$source_dir/cmake/install/uninstall.cmake" > "$tmp/uninstall.log" 2>&1 ||
    { fail "the uninstall from ${2:-}$1 failed"; cat "$tmp/uninstall.log"; }
}
# What is in DIR, one path a line.
listing() { (cd "$1" && find . -mindepth 1 | sort); }

# A prefix that already holds a tool of someone else's in its bin and an
# empty manual section: both must stay.  Installed twice over, the second
# install must still know what the first one made.
prefix="$tmp/my prefix"
mkdir -p "$prefix/bin" "$prefix/share/man/man1" && echo other > "$prefix/bin/other-tool"
before=$(listing "$prefix")
install_into "$prefix"
install_into "$prefix"
[ -x "$prefix/bin/brenvik" ] || fail "no bin/brenvik in the prefix"
for binary in "$prefix/bin/brenvik" "$prefix"/lib/brenvik/*; do
  if readelf -d "$binary" 2>/dev/null | grep -E 'RPATH|RUNPATH' | grep -qF -e "$build" -e "$source_dir"; then
    fail "$binary looks for libraries in the checkout"
  fi
done

mkdir "$tmp/work"
cp "$source_dir/tests/install/installed_checks.sh" "$tmp/"
run_checks() {
  env PATH="$prefix/bin:/usr/bin:/bin" HOME="$tmp" \
    bash "$tmp/installed_checks.sh" "$prefix" "$tmp/work"
}
export -f run_checks
hidden="mount -t tmpfs none '$build' && mount -t tmpfs none '$source_dir' && [ ! -e '$build/brenvik' ]"
if [ "$(id -u)" -eq 0 ] && unshare --mount sh -c "$hidden" 2>/dev/null; then
  # shellcheck disable=SC2016
  prefix=$prefix tmp=$tmp unshare --mount bash -c "$hidden && run_checks" || fail "the installed brenvik, checkout hidden"
else
  echo "NOTE: the checkout could not be hidden (needs root and mount namespaces); the checks run beside it"
  run_checks || fail "the installed brenvik"
fi

uninstall_from "$prefix"
after=$(listing "$prefix")
[ "$after" = "$before" ] || { fail "the uninstall left the prefix changed:"; diff <(echo "$before") <(echo "$after"); }
if cmake -DPREFIX="$prefix" -P "$source_dir/cmake/install/uninstall.cmake" > "$tmp/again.log" 2>&1 ||
  ! grep -q "no brenvik install" "$tmp/again.log"; then
  fail "a second uninstall did not fail saying there is nothing to remove"
fi

# Staged under DESTDIR, as a package build does.
stage=$tmp/stage
mkdir "$stage"
install_into /usr "$stage"
[ -x "$stage/usr/bin/brenvik" ] && [ -f "$stage/usr/lib/R/site-library/brenvik/DESCRIPTION" ] ||
  fail "the staged install put no brenvik or R package under DESTDIR"
uninstall_from /usr "$stage"
[ -z "$(listing "$stage")" ] || { fail "the staged uninstall left:"; listing "$stage" | head; }

[ "$failures" -eq 0 ] && echo "install, checks from outside the checkout and uninstall: all passed"
exit $((failures > 0))
