#!/bin/sh
# make windows: fetches libjpeg-turbo's source from Debian (apt-get source, once) and cross-builds
# the 32-bit Windows program with mingw-w64 into DIR (default build-windows/).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-windows}
source=$("$root/scripts/libjpeg-source.sh" "$out")
cmake -S "$root" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DLIBJPEG_SOURCE="$source" >/dev/null
cmake --build "$out" -j "${JOBS:-8}"
echo "$out/app/zorvanka.exe"
