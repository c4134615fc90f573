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
# The manifest as windres writes it back: quoted lines, quotes doubled. Windows refuses to start a
# program whose manifest is not well-formed XML.
manifest=$(printf "%s\n" "$rc" | sed -n '/^1 24 /,/^END/p' | sed -n 's/^  "\(.*\)\\n"$/\1/p' | sed 's/""/"/g')
[ -n "$manifest" ] || fail "no application manifest (resource 1 of type 24)"
# Well-formed, and read as Windows reads it: the versions it says the program was made for, by
# their GUIDs (Windows 7, 8, 8.1, 10/11: each later one otherwise gets an older one's behaviour),
# and no elevation asked for (asInvoker: without a requestedExecutionLevel Windows virtualises the
# program's file and registry writes).
printf "%s\n" "$manifest" | python3 -c '
import sys, xml.etree.ElementTree as tree
manifest = tree.fromstring(sys.stdin.read())
wanted = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
          "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11"}
compatibility = "{urn:schemas-microsoft-com:compatibility.v1}"
found = [e.get("Id").lower() for e in manifest.findall(f"{compatibility}compatibility/{compatibility}application/{compatibility}supportedOS")]
if sorted(found) != sorted(wanted):
    sys.exit("supportedOS " + ", ".join(wanted.get(i, i) for i in found) + "; wanted once each: " + ", ".join(wanted.values()))
v3 = "{urn:schemas-microsoft-com:asm.v3}"
levels = [(e.get("level"), e.get("uiAccess")) for e in manifest.iter(v3 + "requestedExecutionLevel")]
if levels != [("asInvoker", "false")]:
    sys.exit(f"requestedExecutionLevel (level, uiAccess) {levels}, not once asInvoker without UI access")
' || fail "the manifest (above) is not well-formed XML, or asks for other Windows versions or rights"
printf "%s\n" "$manifest" | grep -q '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>' ||
  fail "the manifest does not declare system DPI awareness"
! printf "%s\n" "$manifest" | grep -q 'dpiAwareness\|PerMonitor' || fail "the manifest declares more than system DPI awareness"
! printf "%s\n" "$manifest" | grep -q 'Microsoft.Windows.Common-Controls' ||
  fail "the manifest asks for Common Controls 6, whose visual styles replace the classic controls"
echo "imports:" $imports
echo "$(stat -c %s "$exe") bytes; icon, version block and manifest as designed"
