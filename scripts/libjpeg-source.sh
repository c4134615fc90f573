#!/bin/sh
# libjpeg-turbo's source for the cross-built programs: Debian's source package of the version pinned
# in scripts/libjpeg-turbo.pin, its .dsc checked against the pinned SHA-256 and its other files
# against the .dsc (dpkg-source), fetched once into DIR/sources; prints the source tree's path.
#   scripts/libjpeg-source.sh DIR
#   scripts/libjpeg-source.sh --check   (only whether Debian serves the pinned version)
# Where Debian serves another version, or a .dsc of other bytes, it stops and names both.
# LIBJPEG_PIN="VERSION SHA256" stands in for the pin file (the tests plant wrong pins so).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "libjpeg-source: $*" >&2; exit 1; }
pin=${LIBJPEG_PIN:-$(grep -v '^#' "$root/scripts/libjpeg-turbo.pin" | head -1)}
version=${pin% *} sha256=${pin#* }
[ -n "$version" ] && printf '%s' "$sha256" | grep -qx '[0-9a-f]\{64\}' ||
  fail "scripts/libjpeg-turbo.pin holds no line \"VERSION SHA256\" (it holds \"$pin\")"
# The .dsc's name has no epoch.
dsc_name=libjpeg-turbo_${version#*:}.dsc

# What the machine's Debian archive serves (its deb-src entries, which scripts/setup.sh adds).
served=$(apt-cache showsrc --only-source libjpeg-turbo 2>/dev/null | sed -n 's/^Version: //p' | sort -u | tr '\n' ' ')
served=${served% }
[ -n "$served" ] || fail "apt serves no source package libjpeg-turbo (no deb-src entries? run scripts/setup.sh windows or web)"
case " $served " in
  *" $version "*) ;;
  *) fail "Debian serves libjpeg-turbo $served, but scripts/libjpeg-turbo.pin pins $version: pin the served version (its line \"VERSION SHA256\", the SHA-256 of its .dsc) or use an archive that serves $version" ;;
esac
[ "$1" != --check ] || exit 0

out=$1
have=$(ls "$out"/sources/libjpeg-turbo_*.dsc 2>/dev/null | head -1 || true)
# A source fetched before for another pin is fetched again.
if [ -n "$have" ] && { [ "$(basename "$have")" != "$dsc_name" ] || [ "$(sha256sum <"$have" | cut -d' ' -f1)" != "$sha256" ]; }; then
  rm -rf "$out/sources"
  have=
fi
if [ -z "$have" ] || ! ls -d "$out"/sources/libjpeg-turbo-*/ >/dev/null 2>&1; then
  fetch=$out/sources.fetch
  rm -rf "$fetch" "$out/sources"
  mkdir -p "$fetch"
  trap 'rm -rf "$fetch"' EXIT
  (cd "$fetch" && apt-get source -q --download-only "libjpeg-turbo=$version" >/dev/null) ||
    fail "apt-get source libjpeg-turbo=$version failed"
  got=$(sha256sum <"$fetch/$dsc_name" | cut -d' ' -f1)
  [ "$got" = "$sha256" ] ||
    fail "Debian serves $dsc_name with SHA-256 $got, but scripts/libjpeg-turbo.pin pins $sha256"
  # dpkg-source checks each file the .dsc names against the .dsc's checksums.
  (cd "$fetch" && dpkg-source -x "$dsc_name" >unpack.log 2>&1) ||
    { cat "$fetch/unpack.log" >&2; fail "$dsc_name does not unpack (dpkg-source -x)"; }
  rm "$fetch/unpack.log"
  mv "$fetch" "$out/sources"
  trap - EXIT
fi
ls -d "$out"/sources/libjpeg-turbo-*/ | head -1
