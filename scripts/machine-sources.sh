#!/usr/bin/env bash
# Prints this machine's own apt source files (one path a line), those a throwaway Debian root is
# made from: the files that name deb entries, as the machine's configuration gives them, not the
# deb-src twins that scripts/setup.sh adds. Fails when there are none.
set -euo pipefail
found=no
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  if [ -f "$f" ] && [ "${f##*/}" != zorvanka-sources.sources ] &&
     grep -qE '^[[:space:]]*(deb[[:space:]]|Types:.*\<deb\>)' "$f"; then
    echo "$f"
    found=yes
  fi
done
[ "$found" = yes ] || { echo "machine-sources: this machine has no apt sources to make a Debian root from" >&2; exit 1; }
