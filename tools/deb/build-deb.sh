#!/bin/sh
# Makes the Debian package from a build: the install staged under /usr and
# stripped, its dependencies found by dpkg-shlibdeps from the binaries'
# libraries, its control file written by dpkg-gencontrol from
# debian/control, and the archive by dpkg-deb.  Prints the package's path.
#   tools/deb/build-deb.sh BUILD OUTDIR
set -eu
checkout=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: build-deb.sh BUILD OUTDIR}" && pwd)
mkdir -p "${2:?usage: build-deb.sh BUILD OUTDIR}"
out=$(cd "$2" && pwd)
for tool in dpkg-shlibdeps dpkg-gencontrol dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "build-deb.sh: $tool is missing (apt-get install dpkg-dev)" >&2; exit 1; }
done
version=$("$build/brenvik" --version 2>&1 | sed -n 's/^brenvik //p')
[ -n "$version" ] || { echo "build-deb.sh: $build/brenvik gave no version" >&2; exit 1; }
arch=$(dpkg --print-architecture)

work=$(mktemp -d "${TMPDIR:-/tmp}/brenvik-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr --strip >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; echo "build-deb.sh: the staged install failed" >&2; exit 1; }
# dpkg keeps the list of the package's files; the install's own is for make uninstall.
rm "$root/usr/lib/brenvik/install-manifest.txt"
install -m 644 "$checkout/debian/copyright" "$root/usr/share/doc/brenvik/copyright"
gzip -9n "$root/usr/share/man/man1/"*.1

# dpkg-gencontrol reads debian/control and debian/changelog from its working
# directory; the changelog carries the version of the command itself.
mkdir -p "$work/src/debian" "$root/DEBIAN"
cp "$checkout/debian/control" "$work/src/debian/control"
cat >"$work/src/debian/changelog" <<END
brenvik ($version) unstable; urgency=medium

  * Built from the project's checkout.

 -- Brenvik developers <brenvik@example.org>  $(date -R)
END
elves=$(find "$root/usr/bin" "$root/usr/lib/brenvik" -type f -perm -u+x -o -type f -name '*.so')
# brenvik_main.so records R's own libR.so, which R holds loaded when it loads
# the library; the package depends on R by name (debian/control).
(cd "$work/src" && dpkg-shlibdeps -l/usr/lib/R/lib --ignore-missing-info -Tdebian/substvars $elves) 2>"$work/shlibs.log" ||
  { cat "$work/shlibs.log" >&2; echo "build-deb.sh: dpkg-shlibdeps failed" >&2; exit 1; }
(cd "$work/src" && dpkg-gencontrol -pbrenvik -P"$root" -Tdebian/substvars)
(cd "$root" && find usr -type f -exec md5sum {} + | sort -k 2) >"$root/DEBIAN/md5sums"
deb=$out/brenvik_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
