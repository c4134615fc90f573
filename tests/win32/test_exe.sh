#!/bin/sh
# The shipped Windows program as Windows sees the file: PE32, GUI, Intel 80386; only system DLLs
# imported; the icon at 16, 32 and 48 px in 16 colours and at 256 px in true colour; the version block 1.0.0.1 for 32-bit Windows, US English
# with code page 1252 and an empty FileDescription; an application manifest that declares system
# DPI awareness, keeps the classic controls, runs as invoked and names Windows 7 to 11; no trace of
# the tests' clock.
set -eu
exe=$1
fail() { echo "$exe: $*" >&2; exit 1; }
case $(file -b "$exe") in "PE32 executable (GUI) Intel 80386"*"for MS Windows"*) ;; *) fail "$(file -b "$exe")" ;; esac
imports=$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr 'a-z' 'A-Z' | sort)
for dll in $imports; do
  case $dll in KERNEL32.DLL|USER32.DLL|GDI32.DLL|COMCTL32.DLL|ADVAPI32.DLL|MSVCRT.DLL) ;; *) fail "imports $dll" ;; esac
done
! grep -q ZORVANKA_TEST_CLOCK "$exe" || fail "carries the tests' clock (ZORVANKA_TEST_CLOCK)"
rc=$(i686-w64-mingw32-windres -i "$exe" -O rc)
# The icon group's entries as windres writes them: width, height, colours (0: 256 and more), bits.
for entry in '"\020\020\020\000", 1, 4,' '"\040\040\020\000", 1, 4,' '"\060\060\020\000", 1, 4,' '"\000\000\000\000", 1, 32,'; do
  printf "%s\n" "$rc" | grep -qF "$entry" || fail "the icon has no image $entry (16, 32 and 48 px in 16 colours, 256 px in 32 bits)"
done
printf "%s\n" "$rc" | grep -q 'FILEVERSION 1, 0, 0, 1' || fail "file version"
printf "%s\n" "$rc" | grep -q 'PRODUCTVERSION 1, 0, 0, 1' || fail "product version"
printf "%s\n" "$rc" | grep -q 'FILEOS 0x4$' || fail "not for 32-bit Windows"
printf "%s\n" "$rc" | grep -q 'FILETYPE 0x1$' || fail "not an application"
printf "%s\n" "$rc" | grep -q 'BLOCK "040904E4"' || fail "not US English, code page 1252"
printf "%s\n" "$rc" | grep -q 'VALUE "FileDescription", ""' || fail "FileDescription not empty"
printf "%s\n" "$rc" | grep -q 'VALUE "Translation", 0x409, 1252' || fail "translation"
# The manifest read as Windows reads it (from the file's resource directory): every value in the
# format its schema gives (Windows refuses to start a program with one out of it), no elevation
# asked for (asInvoker: without a requestedExecutionLevel Windows virtualises the program's file
# and registry writes), Windows 7 to 11 named by their GUIDs (each later one otherwise gives an
# older one's behaviour), system DPI awareness alone, and not Common Controls 6 (whose visual
# styles replace the classic controls).
python3 "$(dirname "$0")/manifest.py" "$exe" --level asInvoker >/dev/null || fail "the manifest (above)"
echo "imports:" $imports
echo "$(stat -c %s "$exe") bytes; icon, version block and manifest as designed"
