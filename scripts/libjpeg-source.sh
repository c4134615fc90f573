#!/bin/sh
# libjpeg-turbo's source for the cross-built programs: fetched from Debian (apt-get source) into
# DIR/sources once; prints the source tree's path.
set -eu
out=$1
mkdir -p "$out/sources"
if ! ls -d "$out"/sources/libjpeg-turbo-*/ >/dev/null 2>&1; then
  (cd "$out/sources" && apt-get source -q libjpeg-turbo >/dev/null)
fi
ls -d "$out"/sources/libjpeg-turbo-*/ | head -1
