#!/bin/sh
# The WebAssembly floors of make bench, built by Debian's emscripten into DIR/floor-web/ (DIR: the
# bench's build folder), each a folder with its index.html:
#  site/    bench/floor-web.c in Release, as the peer is: the program's runtime floor.js and its
#           module floor.wasm beside the page, which asks for the one, which asks for the other;
#  loader/  bench/floor-loader.c, the same board from a module with no runtime (floor.wasm), which
#           the page asks for from its head (preload) and instantiates with its own few lines.
# Prints the folders.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$1/floor-web
mkdir -p "$out/site" "$out/loader"
# emscripten's JavaScript tools need Debian's acorn, which the machine's node finds only so.
export NODE_PATH=/usr/share/nodejs
emcc -O3 -sENVIRONMENT=web -o "$out/site/floor.js" "$here/floor-web.c"
cat > "$out/site/index.html" <<'PAGE'
<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>WebAssembly floor</title></head>
<body><canvas id="puzzlecanvas" width="0" height="0"></canvas><script src="floor.js"></script></body></html>
PAGE
# Compiled by emcc's clang, linked by its wasm-ld alone: no runtime, no C library; its imports
# are the page's.
emcc -O3 -c -o "$out/loader/floor.o" "$here/floor-loader.c"
"$(em-config LLVM_ROOT)/wasm-ld" --no-entry --strip-all -o "$out/loader/floor.wasm" "$out/loader/floor.o"
rm "$out/loader/floor.o"
cat > "$out/loader/index.html" <<'PAGE'
<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>WebAssembly floor, its own loader</title>
<link rel="preload" href="floor.wasm" as="fetch" type="application/wasm" crossorigin></head>
<body><canvas id="puzzlecanvas" width="416" height="416"></canvas><script>
const ctx = document.getElementById('puzzlecanvas').getContext('2d');
ctx.font = '33px sans-serif';
ctx.textBaseline = 'middle';
const board = {
  fill: (x, y, width, height, rgb) => { ctx.fillStyle = '#' + rgb.toString(16).padStart(6, '0'); ctx.fillRect(x, y, width, height); },
  number: (n, x, y) => { ctx.fillStyle = '#000000'; ctx.fillText(String(n), x, y); },
};
WebAssembly.instantiateStreaming(fetch('floor.wasm'), {board}).then(({instance}) => instance.exports.draw(104));
</script></body></html>
PAGE
echo "$out/site"
echo "$out/loader"
