#!/bin/sh
# make windows-dist: what a Windows user downloads, from the exe that make windows built in DIR
# (default build-windows/): zorvanka-VERSION-win32.zip (the exe, the read-me, the licence and the
# third-party notices as Windows text), zorvanka-VERSION-setup.exe (the NSIS installer of the same
# files) and SHA256SUMS.
# Both are the same bytes on every build of the same tree: their times are the last changelog
# entry's (SOURCE_DATE_EPOCH), their entries sorted, their owners and modes fixed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-windows}
fail() { echo "windows-dist: $*" >&2; exit 1; }

exe=$out/app/zorvanka.exe
[ -f "$exe" ] || fail "no $exe: run make windows first"
# The build's version: debian/changelog's, as the exe's version block has it (cmake/version.cmake).
version=$(sed -n 's/^ZORVANKA_VERSION:INTERNAL=//p' "$out/CMakeCache.txt")
[ -n "$version" ] || fail "no version in $out/CMakeCache.txt (ZORVANKA_VERSION)"
# The installer's version block takes four parts (1.1 is 1.1.0.0 there), as the exe's does.
dotted=$(sed -n 's/^ZORVANKA_VERSION_DOTTED:INTERNAL=//p' "$out/CMakeCache.txt")
[ -n "$dotted" ] || fail "no four-part version in $out/CMakeCache.txt (ZORVANKA_VERSION_DOTTED)"
export TZ=UTC LC_ALL=C.UTF-8
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$root/debian/changelog" -STimestamp)}
export SOURCE_DATE_EPOCH
libjpeg=$(ls -d "$out"/sources/libjpeg-turbo-*/ 2>/dev/null | head -1)
dsc=$(ls "$out"/sources/libjpeg-turbo_*.dsc 2>/dev/null | head -1)
[ -n "$libjpeg" ] && [ -n "$dsc" ] || fail "no libjpeg-turbo source in $out/sources: run make windows first"
libjpeg_version=$(basename "$libjpeg" | sed 's/^libjpeg-turbo-//')
libjpeg_debian=$(sed -n 's/^Version: //p' "$dsc")

name=zorvanka-$version
stage=$out/dist/$name
rm -rf "$out/dist"
mkdir -p "$stage"
umask 022

# Windows text: CRLF line ends.
crlf() { sed 's/\r*$/\r/' "$@"; }
cp "$exe" "$stage/zorvanka.exe"
sed -e "s/@VERSION@/$version/g" -e "s/@LIBJPEG_VERSION@/$libjpeg_version/g" -e "s/@LIBJPEG_DEBIAN@/$libjpeg_debian/g" -e "s/@LIBJPEG_DSC@/$(basename "$dsc")/g" \
  "$root/scripts/windows-readme.txt" | crlf >"$stage/README.txt"
crlf "$root/LICENSE" >"$stage/LICENSE.txt"
# The third-party notices, from the texts libjpeg-turbo's source and Debian's copyright file for
# mingw-w64 hold (the latter's paragraphs for the files the link map shows linked in).
python3 "$root/scripts/notices.py" libjpeg "$libjpeg" "$out/dist/libjpeg.txt"
[ -f "$out/app/zorvanka.map" ] || fail "no link map $out/app/zorvanka.map: run make windows again"
python3 "$root/scripts/notices.py" mingw "$out/app/zorvanka.map" /usr/share/doc/mingw-w64-i686-dev/copyright "$out/dist/mingw.txt"
crlf "$out/dist/libjpeg.txt" >"$stage/LIBJPEG-TURBO.txt"
crlf "$out/dist/mingw.txt" >"$stage/MINGW-W64.txt"
rm "$out/dist/libjpeg.txt" "$out/dist/mingw.txt"
chmod 644 "$stage"/*
chmod 755 "$stage" "$stage/zorvanka.exe"
find "$out/dist" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# The zip: one folder, entries in a fixed order, no extra fields (-X: no owners, no Unix times).
zip=$out/$name-win32.zip
rm -f "$zip"
(cd "$out/dist" && { echo "$name/"; find "$name" -type f | LC_ALL=C sort; } | zip -q -X -@ "$zip")
touch -d "@$SOURCE_DATE_EPOCH" "$zip"

# The installer; makensis takes the build's time from SOURCE_DATE_EPOCH, the files' times from the
# staged copies. Its script is UTF-8 (the Russian texts).
setup=$out/$name-setup.exe
# The installer's icon is the program's (the build draws it: app/icon.ico).
makensis -V1 -NOCD -INPUTCHARSET UTF8 -DVERSION="$version" -DVERSION_DOTTED="$dotted" -DSTAGE="$stage" -DICON="$out/app/icon.ico" -DOUTFILE="$setup" \
  "$root/scripts/windows-installer.nsi" || fail "makensis failed"
touch -d "@$SOURCE_DATE_EPOCH" "$setup"

(cd "$out" && sha256sum "$name-setup.exe" "$name-win32.zip" >SHA256SUMS)
echo "$zip"
echo "$setup"
