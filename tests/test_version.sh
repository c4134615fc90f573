#!/bin/sh
# The version written once: a copy of the tree whose debian/changelog names another version and
# date, configured afresh, must show that version (and date) in every file that shows one: the
# man page, the AppStream metadata's current release, the Windows manifest, the version block's
# words and text, and the build's versions that the installer takes (scripts/windows-dist.sh);
# with four parts and with fewer (1.1, which Windows takes as 1.1.0.0).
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
# version VERSION DOTTED: the copy with VERSION on top of its changelog (of 2027-03-05),
# configured afresh: each file that shows the version must show VERSION (DOTTED where Windows wants
# four parts), the manifest every value in its schema's format.
version() {
  rm -rf "$work/build"
  {
    printf 'zorvanka (%s-3) bookworm; urgency=medium\n\n  * Another release.\n\n' "$1"
    printf ' -- The Zorvanka developers <developers@zorvanka.org>  Fri, 05 Mar 2027 10:00:00 +0000\n\n'
    cat "$src/debian/changelog"
  } >"$work/src/debian/changelog"
  cmake -S "$work/src" -B "$work/build" -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; fail "the copy of version $1 did not configure"; }
  v=$work/build/version
  words=$(printf '%s' "$2" | tr . ,)
  # file, what it must hold
  while read -r file expected; do
    [ -f "$v/$file" ] || fail "no $file made"
    grep -qF -- "$expected" "$v/$file" || fail "$file does not hold $expected: $(grep -m1 -n "$1\|1\.0\.0\|@" "$v/$file" || true)"
  done <<END
zorvanka.6 .TH ZORVANKA 6 "2027-03-05" "Zorvanka $1" "Games"
org.zorvanka.Zorvanka.metainfo.xml <release version="$1" date="2027-03-05"/>
zorvanka.exe.manifest <assemblyIdentity type="win32" name="Zorvanka" version="$2"
version.h #define ZORVANKA_VERSION_WORDS $words
version.h #define ZORVANKA_VERSION_TEXT "$1\\0"
END
  python3 "$src/tests/win32/manifest.py" --schema "$v/zorvanka.exe.manifest" || fail "the manifest of version $1 (above)"
  grep -qx "ZORVANKA_VERSION:INTERNAL=$1" "$work/build/CMakeCache.txt" || fail "the build's version (the installer's) is not $1"
  grep -qx "ZORVANKA_VERSION_DOTTED:INTERNAL=$2" "$work/build/CMakeCache.txt" ||
    fail "the build's four-part version (the installer's version block) is not $2"
  # Nothing of the tree's own version or a placeholder left in any of them.
  ! grep -l -e "${old%-*}" -e '@ZORVANKA' "$v"/* || fail "the tree's own version ${old%-*} or a placeholder is left (above)"
}
old=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version 2>/dev/null || sed -n '1s/^zorvanka (\([^)]*\)).*/\1/p' "$src/debian/changelog")
version 7.8.9.10 7.8.9.10
# Fewer than four parts: Windows' versions are padded with zeros, every other file shows it as it is.
version 1.1 1.1.0.0
echo "7.8.9.10 and 1.1 (1.1.0.0 for Windows) of 2027-03-05 in the man page, the metadata, the manifest, the version block and the installer's versions"
