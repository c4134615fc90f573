#!/usr/bin/env bash
# Installs the Debian packages of the named groups in debian-packages.txt that are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(build test)

wanted=()
for g in "${groups[@]}"; do
  line=$(grep -E "^$g:" "$here/debian-packages.txt" || true)
  [ -n "$line" ] || { echo "setup: no package group '$g' in debian-packages.txt" >&2; exit 2; }
  read -r -a pkgs <<<"${line#*:}"
  wanted+=("${pkgs[@]}")
done

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

# The Windows build: Wine's 32-bit half comes from the i386 architecture, and libjpeg-turbo's
# source from Debian's source packages (bookworm main). Both are added once.
refresh=no
if printf '%s\n' "${groups[@]}" | grep -qx windows; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
    refresh=yes
  fi
  sources=/etc/apt/sources.list.d/zorvanka-sources.sources
  if [ ! -f "$sources" ]; then
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
      "${sudo[@]}" tee "$sources" >/dev/null
    refresh=yes
  fi
fi
[ "$refresh" = no ] || "${sudo[@]}" apt-get update -q

missing=()
for p in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
# A fresh machine may have no package lists yet: refresh them once and try again.
if ! "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
