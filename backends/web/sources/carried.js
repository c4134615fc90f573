// The one page's module and window font: carried in the page itself, nothing is fetched.
// Bytes the page carries as base64 text: the browser's own decoder where it has one.
function zvBytes(text) {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
  const table = new Uint8Array(128);
  const letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  for (let i = 0; i < 64; i++) table[letters.charCodeAt(i)] = i;
  const padding = text.endsWith('==') ? 2 : text.endsWith('=') ? 1 : 0;
  const bytes = new Uint8Array(text.length / 4 * 3 - padding);
  for (let i = 0, j = 0; i < text.length; i += 4) {
    const n = (table[text.charCodeAt(i)] << 18) | (table[text.charCodeAt(i + 1)] << 12) |
              (table[text.charCodeAt(i + 2)] << 6) | table[text.charCodeAt(i + 3)];
    bytes[j++] = n >> 16;
    if (j < bytes.length) bytes[j++] = (n >> 8) & 255;
    if (j < bytes.length) bytes[j++] = n & 255;
  }
  return bytes;
}

// Bytes the page carries deflated (zlib's format) as base64 text, as a stream of the bytes inflated.
function zvInflated(text) {
  return new Blob([zvBytes(text)]).stream().pipeThrough(new DecompressionStream('deflate'));
}

// The WebAssembly module (a promise of its response), compiled as it is inflated.
function zvModule() {
  return Promise.resolve(new Response(zvInflated(ZV_WASM), {headers: {'Content-Type': 'application/wasm'}}));
}

// The page's own JPEG decoder, for a browser whose decoder gives other pixels (a promise of its
// response, as zvModule's).
function zvDecoderModule() {
  return Promise.resolve(new Response(zvInflated(ZV_DECODER), {headers: {'Content-Type': 'application/wasm'}}));
}

// The window font's bytes (a promise of an ArrayBuffer): WOFF2, compressed already.
function zvFont() {
  return Promise.resolve(zvBytes(ZV_FONT).buffer);
}
