#!/bin/sh
# make install and make uninstall. install: cmake --install of BUILD under PREFIX (and DESTDIR,
# when set), first noting in BUILD/install_folders.txt each folder that the installation is about
# to make (CMake's install_manifest.txt lists only files). uninstall: removes the files of the last
# installation's manifest, then each folder it made that is left empty, deepest first; a folder
# that holds anything else stays. Both take DESTDIR, as cmake --install does.
#   scripts/install.sh install BUILD PREFIX
#   scripts/install.sh uninstall BUILD
set -eu
mode=$1
build=$2
folders=$build/install_folders.txt
case $mode in
  install)
    prefix=$3
    # Where the files go: an installation into an empty scratch folder shows it.
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/zorvanka-install.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    DESTDIR=$scratch cmake --install "$build" --prefix "$prefix" >/dev/null
    (cd "$scratch" && find . -mindepth 1 -type d -printf '/%P\n') | LC_ALL=C sort | while IFS= read -r dir; do
      [ -e "${DESTDIR:-}$dir" ] || printf '%s\n' "$dir"
    done >"$folders.new"
    # A folder noted by an earlier installation that this one finds made stays noted.
    { cat "$folders.new"; [ ! -f "$folders" ] || cat "$folders"; } | LC_ALL=C sort -u >"$folders.all"
    rm -f "$folders.new"
    mv "$folders.all" "$folders"
    cmake --install "$build" --prefix "$prefix"
    ;;
  uninstall)
    [ -f "$build/install_manifest.txt" ] || { echo "uninstall: no $build/install_manifest.txt: nothing was installed from $build" >&2; exit 1; }
    # The manifest's and the record's lines are whole paths without DESTDIR, one a line (the
    # manifest's last without a newline).
    sed "s|^|${DESTDIR:-}|" "$build/install_manifest.txt" | xargs -d '\n' rm -f
    if [ -f "$folders" ]; then
      LC_ALL=C sort -r "$folders" | while IFS= read -r dir; do
        [ ! -d "${DESTDIR:-}$dir" ] || rmdir "${DESTDIR:-}$dir" 2>/dev/null || true
      done
      rm -f "$folders"
    fi
    ;;
  *) echo "install.sh: install BUILD PREFIX, or uninstall BUILD" >&2; exit 2 ;;
esac
