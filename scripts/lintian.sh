#!/bin/sh
# lintian with the project's settings (every tag shown, pedantic and experimental ones too;
# errors and warnings fail) on the files named, in a TMPDIR of its own that goes with it: lintian
# leaves its ELF caches (mldbm-elf-*) in TMPDIR.
#   scripts/lintian.sh FILE...
set -eu
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zorvanka-lintian.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
status=0
TMPDIR=$tmp lintian --info --pedantic --display-experimental --fail-on error,warning "$@" || status=$?
exit "$status"
