#!/bin/sh
# Builds the Debian package from a clean copy of the tree (the files git knows, as they stand
# now) into DIR (default build-deb/), then checks it with lintian: no error, no warning.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-deb}
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
rm -rf "$out"
mkdir -p "$out/src/zorvanka-${version%-*}"
tree=$out/src/zorvanka-${version%-*}
(cd "$root" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$tree" 2>/dev/null || true)
(cd "$tree" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b >"$out/build.log" 2>&1) ||
  { tail -60 "$out/build.log" >&2; echo "build-deb: dpkg-buildpackage failed (the whole log: $out/build.log)" >&2; exit 1; }
mv "$out"/src/*.deb "$out"/src/*.changes "$out"/src/*.buildinfo "$out/"
rm -rf "$out/src"
deb=$out/zorvanka_${version}_$(dpkg --print-architecture).deb
test -f "$deb"
# Every tag is shown (info and pedantic ones too); errors and warnings fail.
lintian --info --pedantic --display-experimental --fail-on error,warning "$out"/*.changes
echo "$deb"
