#!/bin/sh
# The web peer of make bench: Simon Tatham's Fifteen, the emscripten Release build of Debian's
# sgt-puzzles source (apt-get source, once), with its own page (html/jspage.pl), in DIR/peer-web/
# (DIR: the bench's build folder); prints the folder that holds fifteen.html, .js and .wasm.
# Only built here, for measuring: none of its code is kept in this repository.
set -eu
out=$1/peer-web
mkdir -p "$out/sources"
if ! ls -d "$out"/sources/sgt-puzzles-*/ >/dev/null 2>&1; then
  (cd "$out/sources" && apt-get source -q sgt-puzzles >/dev/null)
fi
source=$(ls -d "$out"/sources/sgt-puzzles-*/ | head -1)
# emscripten's JavaScript tools need Debian's acorn, which the machine's node finds only so.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$source" -B "$out/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out/build" -j "${JOBS:-4}" --target fifteen >/dev/null
mkdir -p "$out/site"
cp "$out/build/fifteen.js" "$out/build/fifteen.wasm" "$out/site/"
# The puzzle's own page, as its web site has it, the program beside it (--jspath=./).
(cd "$out/site" && perl "$source/html/jspage.pl" --jspath=./ /dev/null "$source/html/fifteen.html")
echo "$out/site"
