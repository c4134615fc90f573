#!/bin/sh
# The version written once: a copy of the tree whose debian/changelog names another version and
# date, configured afresh, must show that version (and date) in every file that shows one: the
# man page, the AppStream metadata's current release, the Windows manifest, the version block's
# words and text, and the build's version that the installer takes (scripts/windows-dist.sh).
#   test_version.sh SOURCE
set -eu
src=$(cd "$1" && pwd)
fail() { echo "test_version: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvanka-version.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The copy: the tree's own files by symbolic link, but for a changelog with a newer entry on top.
mkdir -p "$work/src/debian"
for f in "$src"/* "$src"/.[!.]*; do
  case ${f##*/} in debian|build|build-*|.git|'.[!.]*') continue ;; esac
  ln -s "$f" "$work/src/"
done
for f in "$src"/debian/*; do
  [ "${f##*/}" = changelog ] || ln -s "$f" "$work/src/debian/"
done
{
  printf 'zorvanka (7.8.9.10-3) bookworm; urgency=medium\n\n  * Another release.\n\n'
  printf ' -- The Zorvanka developers <developers@zorvanka.org>  Fri, 05 Mar 2027 10:00:00 +0000\n\n'
  cat "$src/debian/changelog"
} >"$work/src/debian/changelog"
cmake -S "$work/src" -B "$work/build" -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "the copy did not configure"; }
v=$work/build/version
# file, what it must hold
while read -r file expected; do
  [ -f "$v/$file" ] || fail "no $file made"
  grep -qF -- "$expected" "$v/$file" || fail "$file does not hold $expected: $(grep -m1 -n '7\.8\|1\.0\.0\|@' "$v/$file" || true)"
done <<'END'
zorvanka.6 .TH ZORVANKA 6 "2027-03-05" "Zorvanka 7.8.9.10" "Games"
org.zorvanka.Zorvanka.metainfo.xml <release version="7.8.9.10" date="2027-03-05"/>
zorvanka.exe.manifest <assemblyIdentity type="win32" name="Zorvanka" version="7.8.9.10"
version.h #define ZORVANKA_VERSION_WORDS 7,8,9,10
version.h #define ZORVANKA_VERSION_TEXT "7.8.9.10\0"
END
grep -qx 'ZORVANKA_VERSION:INTERNAL=7.8.9.10' "$work/build/CMakeCache.txt" || fail "the build's version (the installer's) is not 7.8.9.10"
# Nothing of the tree's own version or a placeholder left in any of them.
old=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version 2>/dev/null || sed -n '1s/^zorvanka (\([^)]*\)).*/\1/p' "$src/debian/changelog")
! grep -l -e "${old%-*}" -e '@ZORVANKA' "$v"/* || fail "the tree's own version ${old%-*} or a placeholder is left (above)"
echo "7.8.9.10 of 2027-03-05 in the man page, the metadata, the manifest, the version block and the installer's version"
