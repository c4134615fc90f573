#!/usr/bin/env bash
# Builds the Debian package from a clean copy of the tree (the files git tracks, as they stand in
# the work tree now) into DIR (default build-deb/), writes DIR/SHA256SUMS, then checks the package
# with lintian: no error, no warning. The last line printed is the package's path.
#   build-deb.sh [DIR [TREE]]  TREE: the clean copy is also left there, as it was before the build
#   (the package's own tests, debian/tests, run from it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-deb}
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
tree=$out/src/zorvanka-${version%-*}
rm -rf "$out"
mkdir -p "$tree"
# Tracked files only (no build folder, nothing untracked); one deleted in the work tree but not yet
# in git is left out. Any other copy error stops the build.
files=()
while IFS= read -r -d '' f; do
  [[ -e $root/$f || -L $root/$f ]] && files+=("$f")
done < <(git -C "$root" ls-files -z --cached)
(cd "$root" && cp -P --parents -t "$tree" -- "${files[@]}") ||
  { echo "build-deb: copying the tracked files into $tree failed" >&2; exit 1; }
if [ -n "${2:-}" ]; then
  rm -rf "$2" && mkdir -p "$(dirname "$2")" && cp -a "$tree" "$2"
fi
(cd "$tree" && DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)}" dpkg-buildpackage -us -uc -b >"$out/build.log" 2>&1) ||
  { tail -60 "$out/build.log" >&2; echo "build-deb: dpkg-buildpackage failed (the whole log: $out/build.log)" >&2; exit 1; }
# The build's own test run (debian/rules) must have run and passed every test that needs no
# display, as CTest lists them in the package's build folder: a run left out (nocheck) or a
# selection that takes fewer would leave the package untested, saying nothing.
obj=$tree/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)
expected=$(cd "$obj" && ctest -N -L no-display | sed -n 's/^ *Test *#[0-9]*: //p' | LC_ALL=C sort)
passed=$(sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) \.* *Passed .*/\1/p' "$out/build.log" | LC_ALL=C sort)
unrun=$(LC_ALL=C comm -23 <(printf '%s\n' "$expected") <(printf '%s\n' "$passed"))
[ -n "$expected" ] && [ -z "$unrun" ] ||
  { echo "build-deb: the package build's test run did not pass the tests labelled no-display:" $unrun "(its log: $out/build.log)" >&2; exit 1; }
echo "build-deb: the package build ran and passed the $(printf '%s\n' "$expected" | wc -l) tests labelled no-display"
mv "$out"/src/*.deb "$out"/src/*.changes "$out"/src/*.buildinfo "$out/"
rm -rf "$out/src"
deb=$out/zorvanka_${version}_$(dpkg --print-architecture).deb
test -f "$deb" || { echo "build-deb: dpkg-buildpackage wrote no $deb" >&2; exit 1; }
# What a user compares a download with: sha256sum -c SHA256SUMS beside the packages.
(cd "$out" && sha256sum -- *.deb >SHA256SUMS)
# Every tag is shown (info and pedantic ones too); errors and warnings fail.
"$root/scripts/lintian.sh" "$out"/*.changes ||
  { echo "build-deb: lintian found errors or warnings in $out (above)" >&2; exit 1; }
echo "$deb"
