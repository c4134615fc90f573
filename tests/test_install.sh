#!/bin/sh
# Installs as `make install` does, into a scratch DESTDIR under /usr, and checks what a desktop
# expects there, with the desktop's own validators and installed.py: the desktop entry's keys,
# and no path of this build's folders (source, build, scratch) in any installed file (unless the
# build's paths are "unmapped", as a sanitized build's are).
#   test_install.sh BUILD PYTHON mapped|unmapped
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1
python=$2
paths=$3
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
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
echo "installed and valid"
