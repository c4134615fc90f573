// The start: the emscripten runtime's settings, read by the runtime that follows this file. The
// module and the font come from zvModule and zvFont, which the one page's script and the site's
// define before it (sources/carried.js, sources/fetched.js).

// The window font, loaded at once rather than when the runtime starts: whatever the page says is
// drawn in it, also the notice of a browser whose runtime never starts (one without WebAssembly).
const zvWindowFont = Promise.resolve().then(zvFont)
  .then((font) => Zv.loadFont(new Uint8Array(font)), (error) => Zv.failed(String(error)));

var Module = {
  // The module is compiled as it arrives.
  instantiateWasm: (imports, receive) => {
    Promise.resolve()
      .then(() => WebAssembly.instantiateStreaming(zvModule(), imports))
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
    zvWindowFont.then(() => removeRunDependency('window-font'));
  }],
};
