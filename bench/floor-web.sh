#!/bin/sh
# The WebAssembly floor of make bench (bench/floor-web.c): built by Debian's emscripten in
# Release, as the peer is, into DIR/floor-web/site/ (DIR: the bench's build folder): index.html
# with the program's runtime floor.js and its module floor.wasm beside it. Prints the folder.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$1/floor-web/site
mkdir -p "$out"
# emscripten's JavaScript tools need Debian's acorn, which the machine's node finds only so.
export NODE_PATH=/usr/share/nodejs
emcc -O3 -sENVIRONMENT=web -o "$out/floor.js" "$here/floor-web.c"
cat > "$out/index.html" <<'PAGE'
<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>WebAssembly floor</title></head>
<body><canvas id="puzzlecanvas" width="0" height="0"></canvas><script src="floor.js"></script></body></html>
PAGE
echo "$out"
