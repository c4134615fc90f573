#!/bin/sh
# The downloads of a version with fewer than four parts: scripts/windows-dist.sh run on the exe of
# BUILD as a build whose version is 1.1 (its cache saying so) must make zorvanka-1.1-win32.zip and
# zorvanka-1.1-setup.exe, the installer's version block 1.1.0.0 in its numbers and 1.1 in its texts
# (makensis refuses a version of other than four parts in the numbers).
#   test_dist_version.sh BUILD
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
fail() { echo "test_dist_version: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvanka-dist-version.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The build as windows-dist.sh reads it: its exe, link map and icon, libjpeg-turbo's source, and a
# cache with the other version.
ln -s "$build/app" "$build/sources" "$work/"
sed -e 's/^ZORVANKA_VERSION:INTERNAL=.*/ZORVANKA_VERSION:INTERNAL=1.1/' \
    -e 's/^ZORVANKA_VERSION_DOTTED:INTERNAL=.*/ZORVANKA_VERSION_DOTTED:INTERNAL=1.1.0.0/' "$build/CMakeCache.txt" >"$work/CMakeCache.txt"
"$here/../../scripts/windows-dist.sh" "$work" >"$work/dist.log" 2>&1 || { cat "$work/dist.log" >&2; fail "windows-dist.sh failed for version 1.1"; }
unzip -Z1 "$work/zorvanka-1.1-win32.zip" | grep -qx 'zorvanka-1.1/zorvanka.exe' || fail "the zip holds no zorvanka-1.1/zorvanka.exe"
rc=$(i686-w64-mingw32-windres -i "$work/zorvanka-1.1-setup.exe" -O rc)
for line in 'FILEVERSION 1, 1, 0, 0' 'PRODUCTVERSION 1, 1, 0, 0' 'VALUE "ProductVersion", "1.1"' 'VALUE "FileDescription", "Zorvanka 1.1 Setup"'; do
  printf '%s\n' "$rc" | grep -qF "$line" || fail "the installer's version block lacks $line: $(printf '%s\n' "$rc" | grep -i version | head -5)"
done
echo "version 1.1: zorvanka-1.1-win32.zip and zorvanka-1.1-setup.exe, the installer's version block 1.1.0.0 (1.1 in its texts)"
