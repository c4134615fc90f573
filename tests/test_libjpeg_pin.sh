#!/bin/sh
# libjpeg-turbo's source pin (scripts/libjpeg-turbo.pin) against what Debian serves: the tree's pin
# is served and fetches a .dsc of its SHA-256 (again where an older fetch left other bytes); a pin
# of a version Debian does not serve, or of other .dsc bytes, or no pin at all, stops the fetch with
# a message that names both sides.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
fetch=$here/scripts/libjpeg-source.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvanka-pin.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "test_libjpeg_pin: $*" >&2; exit 1; }
pin=$(grep -v '^#' "$here/scripts/libjpeg-turbo.pin")
[ "$(printf '%s\n' "$pin" | wc -l)" -eq 1 ] || fail "scripts/libjpeg-turbo.pin holds more than one pin: $pin"
version=${pin% *} sha256=${pin#* }
other=$(printf '%064d' 0)

# The tree's pin: served, fetched, and fetched again over a .dsc of other bytes left from before.
"$fetch" --check || fail "the tree's pin is not what Debian serves"
tree=$("$fetch" "$work/a")
[ -f "$tree/CMakeLists.txt" ] || fail "no source tree at $tree"
dsc=$work/a/sources/libjpeg-turbo_${version#*:}.dsc
[ "$(sha256sum <"$dsc" | cut -d' ' -f1)" = "$sha256" ] || fail "the fetched .dsc is not the pinned one"
echo "# planted" >>"$dsc"
"$fetch" "$work/a" >/dev/null
[ "$(sha256sum <"$dsc" | cut -d' ' -f1)" = "$sha256" ] || fail "a changed .dsc from before was used, not fetched again"

# Wrong pins: "PIN|ARGUMENT|what the message must name", each must stop with the message.
while IFS='|' read -r wrong argument named; do
  status=0
  message=$(LIBJPEG_PIN=$wrong "$fetch" "$argument" 2>&1 >/dev/null) || status=$?
  [ "$status" -ne 0 ] || fail "LIBJPEG_PIN=\"$wrong\" $argument did not stop"
  for word in $named; do
    case $message in *"$word"*) ;; *) fail "LIBJPEG_PIN=\"$wrong\": the message \"$message\" does not name $word" ;; esac
  done
  [ ! -e "$work/b/sources" ] || fail "LIBJPEG_PIN=\"$wrong\" left a source in $work/b/sources"
  echo "stops for \"$wrong\": $message"
done <<CASES
9:9.9.9-1 $sha256|--check|9:9.9.9-1 $version
9:9.9.9-1 $sha256|$work/b|9:9.9.9-1 $version
$version $other|$work/b|$other $sha256
$version|$work/b|VERSION
CASES
echo "the pin $version is what Debian serves, and wrong pins stop the fetch"
