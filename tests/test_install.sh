#!/bin/sh
# Installs into a scratch prefix and checks what a desktop expects there, with the desktop's own validators.
set -eu
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
cmake --install "$build" --prefix "$dest/usr" >/dev/null
test -x "$dest/usr/bin/zorvanka"
desktop-file-validate "$dest/usr/share/applications/org.zorvanka.Zorvanka.desktop"
appstreamcli validate --no-net "$dest/usr/share/metainfo/org.zorvanka.Zorvanka.metainfo.xml"
file=$(file -b "$dest/usr/share/icons/hicolor/32x32/apps/org.zorvanka.Zorvanka.png")
case $file in "PNG image data, 32 x 32"*) ;; *) echo "icon: $file" >&2; exit 1 ;; esac
echo "installed and valid"
