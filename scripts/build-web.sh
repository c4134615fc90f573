#!/bin/sh
# make web: fetches libjpeg-turbo's source from Debian (apt-get source, once) and builds the page
# with Debian's emscripten into DIR (default build-web/): DIR/zorvanka.html, the site DIR/site/ (the
# files for a web server) and its archive DIR/zorvanka-VERSION-site.tar.xz, and their DIR/SHA256SUMS.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-web}
source=$("$root/scripts/libjpeg-source.sh" "$out")
# emscripten's JavaScript tools need Debian's acorn, which the machine's node finds only so.
export NODE_PATH=/usr/share/nodejs
# No build path in the page (the same sources give the same page wherever they are built).
prefix_map="-ffile-prefix-map=$root=."
cmake -S "$root" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/emscripten.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DZORVANKA_HARDEN=OFF -DCMAKE_C_FLAGS="$prefix_map" -DCMAKE_CXX_FLAGS="$prefix_map" \
  -DBUILD_TESTING=ON -DLIBJPEG_SOURCE="$source" >/dev/null
cmake --build "$out" -j "${JOBS:-8}"
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
site=zorvanka-${version%-*}-site
# What a download of the page or the site is checked against (the README says how).
(cd "$out" && sha256sum zorvanka.html "$site.tar.xz" > SHA256SUMS)
echo "$out/zorvanka.html"
echo "$out/site/"
