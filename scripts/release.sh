#!/usr/bin/env bash
# make release: gathers one release of the commit into OUT/zorvanka-VERSION/ (default build-release/):
# the source archive, the Debian source and binary packages with their .changes, the Windows zip
# and installer, the web page and the site's archive (its folder for a web server), libjpeg-turbo's
# source as the Windows program and the page were built from, the SBOM, the release manifest that
# names the commit, and one SHA256SUMS over them all; with GPG_KEY set, signed with that key (the
# .dsc and .changes inline, SHA256SUMS.asc detached, the key's public half beside them as
# zorvanka-release-key.asc and its fingerprint in RELEASE).
#   [GPG_KEY=KEY] scripts/release.sh [OUT [DEB_DIR WIN_DIR WEB_DIR]]
# The builds are make deb's, make windows-dist's and make web's (the Makefile runs them first).
# Every file is the same bytes on every release of the same commit (the signatures aside). The
# source archive must build: it is unpacked into an empty folder, built, and the tests that need
# no display run there. The finished folder is checked whole (tests/check_release.py).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=${1:-$root/build-release}
deb_dir=${2:-$root/build-deb}
win_dir=${3:-$root/build-windows}
web_dir=${4:-$root/build-web}
fail() { echo "release: $*" >&2; exit 1; }

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
upstream=${version%-*}
# The binaries are built from the work tree, the source archive from the commit: they are the same
# source only when nothing tracked is changed.
[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
  fail "the work tree has uncommitted changes; a release is made from a commit (git status)"
commit=$(git -C "$root" rev-parse HEAD)
export TZ=UTC LC_ALL=C.UTF-8
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Timestamp)
export SOURCE_DATE_EPOCH
umask 022

name=zorvanka-$upstream
out=$dist/$name
work=$dist/work
rm -rf "$out" "$work"
mkdir -p "$out" "$work"

# The source archive: the commit's tracked tree in one folder zorvanka-VERSION/, entries in name
# order, owned by 0:0, readable by all (executable where git has it so), all at the changelog's time;
# a POSIX (pax) archive whose global header's comment is the commit's hash, as git archive writes it
# (git get-tar-commit-id reads it back). No other extended header: no access or change times, and
# fixed header names (tar's default ones hold its process id).
git -C "$root" archive --format=tar --prefix="$name/" "$commit" | tar -x -C "$work"
tar -C "$work" --create --format=posix --sort=name --owner=0 --group=0 --numeric-owner \
  --pax-option="exthdr.name=%d/PaxHeaders/%f,globexthdr.name=pax_global_header,globexthdr.mtime=$SOURCE_DATE_EPOCH,delete=atime,delete=ctime,comment=$commit" \
  --mode=u=rwX,go=rX --mtime="@$SOURCE_DATE_EPOCH" "$name" | xz -6 -T1 >"$out/$name.tar.xz"
rm -rf "${work:?}/$name"

# The Debian source package, made from the source archive as a distributor would: its upstream
# tarball is the source archive itself, its Debian tarball the debian/ folder.
orig=zorvanka_$upstream.orig.tar.xz
cp "$out/$name.tar.xz" "$work/$orig"
tar -C "$work" -xJf "$work/$orig"
(cd "$work" && dpkg-source -b "$name" >"$work/dpkg-source.log" 2>&1) ||
  { cat "$work/dpkg-source.log" >&2; fail "dpkg-source could not build the source package"; }
dsc=zorvanka_$version.dsc
cp "$work/$dsc" "$work/$orig" "$work/zorvanka_$version.debian.tar.xz" "$out/"
"$root/scripts/lintian.sh" "$out/$dsc" ||
  fail "lintian found errors or warnings in the source package $out/$dsc (above)"
# The source package unpacks to the source archive's tree (and quilt's .pc, which records no patch).
(cd "$work" && dpkg-source --no-check -x "$out/$dsc" unpacked >/dev/null)
diff -r -x .pc "$work/$name" "$work/unpacked" >&2 || fail "$dsc does not unpack to the source archive's tree"

# The binaries, each checked against the SHA256SUMS its build wrote beside it.
for dir in "$deb_dir" "$win_dir" "$web_dir"; do
  [ -f "$dir/SHA256SUMS" ] || fail "no $dir/SHA256SUMS: make deb, make windows-dist and make web write them"
  (cd "$dir" && sha256sum --quiet --check SHA256SUMS) || fail "the files in $dir are not those its SHA256SUMS lists"
  while read -r _ file; do cp "$dir/$file" "$out/"; done <"$dir/SHA256SUMS"
done
for file in "zorvanka_${version}_$(dpkg --print-architecture).deb" "$name-win32.zip" "$name-setup.exe" zorvanka.html \
            "$name-site.tar.xz"; do
  [ -f "$out/$file" ] || fail "no $file among the builds' files"
done

# libjpeg-turbo's Debian source package, as apt-get source fetched it for both cross-builds (the
# same one: the exe's and the page's licence texts name its version).
libjpeg_dsc() { ls "$1"/sources/libjpeg-turbo_*.dsc 2>/dev/null | head -1; }
win_dsc=$(libjpeg_dsc "$win_dir") web_dsc=$(libjpeg_dsc "$web_dir")
[ -n "$win_dsc" ] && [ -n "$web_dsc" ] || fail "no libjpeg-turbo source package in $win_dir/sources or $web_dir/sources"
cmp -s "$win_dsc" "$web_dsc" || fail "the Windows program and the page were built from different libjpeg-turbo sources"
cp "$win_dsc" "$out/"
# The files its .dsc names, each checked against the checksum it gives.
sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\)$/\1  \2/p' "$win_dsc" >"$work/libjpeg.sums"
[ -s "$work/libjpeg.sums" ] || fail "$win_dsc names no files"
(cd "$(dirname "$win_dsc")" && sha256sum --quiet --check "$work/libjpeg.sums") ||
  fail "libjpeg-turbo's source files do not match $win_dsc"
while read -r _ file; do cp "$(dirname "$win_dsc")/$file" "$out/"; done <"$work/libjpeg.sums"

# The source archive builds on its own, and its tests that need no display pass.
"$root/tests/test_source_archive.sh" "$out/$name.tar.xz" >"$work/source-archive.log" 2>&1 ||
  { tail -40 "$work/source-archive.log" >&2; fail "the source archive does not build or test (the whole log: $work/source-archive.log)"; }
tail -1 "$work/source-archive.log"

# The .changes of the whole upload, source and binaries, as dpkg-genchanges writes it from the
# unpacked source and the list of the built packages (debian/files; the debug symbols' package is
# one debhelper makes, "automatic").
changes=zorvanka_${version}_$(dpkg --print-architecture).changes
for deb in "$out"/*.deb; do
  extra=
  [ "$(dpkg-deb -f "$deb" Auto-Built-Package)" != debug-symbols ] || extra=" automatic=yes"
  echo "$(basename "$deb") $(dpkg-deb -f "$deb" Section) $(dpkg-deb -f "$deb" Priority)$extra"
  cp "$deb" "$work/"
done >"$work/unpacked/debian/files"
(cd "$work/unpacked" && dpkg-genchanges -sa -O"../$changes" >"$work/genchanges.log" 2>&1) ||
  { cat "$work/genchanges.log" >&2; fail "dpkg-genchanges could not write $changes"; }
cp "$work/$changes" "$out/"

# What the release is, for a reader and for a program: the name, the versions, the commit and the
# date, and the SBOM of what each artefact carries.
{
  echo "Name: zorvanka"
  echo "Version: $upstream"
  echo "Debian-Version: $version"
  echo "Commit: $commit"
  echo "Date: $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%dT%H:%M:%SZ')"
  echo "SBOM: $name.spdx.json"
} >"$out/RELEASE"
python3 "$root/scripts/sbom.py" "$out" "$commit" "$win_dsc" "$out/$name.spdx.json"

rm -rf "$work"
chmod 644 "$out"/*
# Signed with GPG_KEY, or nothing signed, and said so.
if [ -n "${GPG_KEY:-}" ]; then
  "$root/scripts/sign-release.sh" "$out" "$GPG_KEY"
else
  (cd "$out" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort | xargs -d '\n' sha256sum >SHA256SUMS)
  echo "release: nothing signed (no GPG_KEY): make release GPG_KEY=<key id> signs the .dsc, the .changes and SHA256SUMS" >&2
fi
touch -d "@$SOURCE_DATE_EPOCH" "$out"/* "$out"

# The folder whole: every file listed once in SHA256SUMS, the source packages unpacked from it
# alone, the archive against git's tracked files and the archive policy, the SBOM against what the
# builds used, the signatures.
python3 "$root/tests/check_release.py" "$out" --deb-dir "$deb_dir" --windows-dir "$win_dir" --web-dir "$web_dir" ${GPG_KEY:+--key "$GPG_KEY"} ||
  fail "the release folder $out fails its checks (above)"
# Without a key of its own, the signing is tried on a copy with a throwaway key.
[ -n "${GPG_KEY:-}" ] || "$root/tests/test_release_signing.sh" "$out" "$deb_dir" "$win_dir" "$web_dir" ||
  fail "signing a copy of the release with a throwaway key failed (above)"
echo "$out"
