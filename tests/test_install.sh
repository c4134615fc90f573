#!/bin/sh
# Installs as `make install` does, into a scratch DESTDIR under /usr, and checks what a desktop
# expects there, with the desktop's own validators and installed.py: the desktop entry's keys,
# and no path of this build's folders (source, build, scratch) in any installed file (unless the
# build's paths are "unmapped", as a sanitized build's are). Then make install and make uninstall
# (scripts/install.sh) into another scratch DESTDIR that holds a file of another program: the
# uninstall leaves exactly that file, its folders and the DESTDIR itself.
#   test_install.sh BUILD PYTHON mapped|unmapped
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1
python=$2
paths=$3
dest=$(mktemp -d)
# The build's record of the last installation (make uninstall's) is put back as it was.
saved=$(mktemp -d)
for f in install_manifest.txt install_folders.txt; do [ ! -f "$build/$f" ] || cp "$build/$f" "$saved/"; done
restore() {
  for f in install_manifest.txt install_folders.txt; do
    if [ -f "$saved/$f" ]; then cp "$saved/$f" "$build/$f"; else rm -f "$build/$f"; fi
  done
  rm -rf "$dest" "$saved"
}
trap restore EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
# The build's folder for programs: bin, or games in Debian's build (debian/rules).
bindir=$(sed -n 's/^CMAKE_INSTALL_BINDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
test -x "$dest/usr/${bindir:-bin}/zorvanka" || { echo "test_install: no program /usr/${bindir:-bin}/zorvanka installed" >&2; exit 1; }
desktop-file-validate "$dest/usr/share/applications/org.zorvanka.Zorvanka.desktop"
appstreamcli validate --no-net "$dest/usr/share/metainfo/org.zorvanka.Zorvanka.metainfo.xml"
# What the metadata names (the launchable, the binary, the icons) is installed too.
"$python" "$here/installed_names.py" "$dest" >/dev/null
if [ "$paths" = mapped ]; then
  "$python" "$here/installed.py" "$dest" /usr "$here/.." "$build" "$dest"
else
  echo "test_install: a sanitized build records its build paths: not searched for them" >&2
  "$python" "$here/installed.py" "$dest" /usr
fi
# make install, then make uninstall, beside another program's file.
mkdir -p "$dest/again/usr/share/applications"
touch "$dest/again/usr/share/applications/other.desktop"
DESTDIR=$dest/again "$here/../scripts/install.sh" install "$build" /usr >/dev/null
test -x "$dest/again/usr/${bindir:-bin}/zorvanka" || { echo "test_install: make install installed no program" >&2; exit 1; }
DESTDIR=$dest/again "$here/../scripts/install.sh" uninstall "$build"
left=$(cd "$dest/again" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
[ "$left" = "./usr ./usr/share ./usr/share/applications ./usr/share/applications/other.desktop " ] ||
  { echo "test_install: make uninstall left $left(only the other program's file and its folders must stay)" >&2; exit 1; }
echo "installed and valid; uninstalled, with the folders it made"
