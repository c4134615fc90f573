// The start: the emscripten runtime's settings, read by the runtime that follows this file.

// Bytes the page carries as base64 text.
function zvBytes(text) {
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

// The emscripten runtime's settings: the module's bytes come with the page, nothing is fetched.
var Module = {
  wasmBinary: zvBytes(ZV_WASM),
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  onRuntimeInitialized: () => {
    Module.ccall('main', 'number', ['number', 'number'], [0, 0], {async: true})
      .then((code) => Zv.programEnded(code), (error) => Zv.failed(String(error)));
  },
  onAbort: (what) => Zv.failed(String(what)),
  preRun: [() => {
    addRunDependency('window-font');
    Zv.loadFont(zvBytes(ZV_FONT)).then(() => removeRunDependency('window-font'));
  }],
};
