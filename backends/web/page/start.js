// The start: the emscripten runtime's settings, read by the runtime that follows this file.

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

// The emscripten runtime's settings: the module's bytes come with the page, nothing is fetched.
var Module = {
  // The module is compiled as it is inflated.
  instantiateWasm: (imports, receive) => {
    Promise.resolve()
      .then(() => WebAssembly.instantiateStreaming(
        new Response(zvInflated(ZV_WASM), {headers: {'Content-Type': 'application/wasm'}}), imports))
      .then((result) => receive(result.instance), (error) => Zv.failed(String(error)));
    return {};
  },
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  onRuntimeInitialized: () => {
    Module.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true})
      .then((code) => Zv.programEnded(code), (error) => Zv.failed(String(error)));
  },
  onAbort: (what) => Zv.failed(String(what)),
  preRun: [() => {
    addRunDependency('window-font');
    new Response(zvInflated(ZV_FONT)).arrayBuffer()
      .then((font) => Zv.loadFont(new Uint8Array(font)), (error) => Zv.failed(String(error)))
      .then(() => removeRunDependency('window-font'));
  }],
};
