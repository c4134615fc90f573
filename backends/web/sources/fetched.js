// The site's module and window font: files beside its page, fetched (through the site's service
// worker, which keeps them for play offline, once it is installed).

// The response for `file`, or an error that names it.
function zvFetched(file) {
  return fetch(file).then((response) => {
    if (!response.ok) throw new Error(file + ': ' + response.status + ' ' + response.statusText);
    return response;
  });
}

// A WebAssembly module (a promise of its response), compiled as it arrives. A server that does
// not know the type of a .wasm file would have it refused by instantiateStreaming: its body is
// given the type here.
function zvWasm(file) {
  return zvFetched(file).then((response) =>
    response.headers.get('Content-Type') === 'application/wasm' ? response
      : new Response(response.body, {headers: {'Content-Type': 'application/wasm'}}));
}
function zvModule() {
  return zvWasm('zorvanka.wasm');
}

// The page's own JPEG decoder, for a browser whose decoder gives other pixels: asked for only
// there (the service worker keeps it for play offline with the rest).
function zvDecoderModule() {
  return zvWasm('zorvanka-decoder.wasm');
}

// The window font's bytes (a promise of an ArrayBuffer).
function zvFont() {
  return zvFetched('window-font.woff2').then((response) => response.arrayBuffer());
}

// Once the page has loaded and has every picture it fetches (the others come after the first
// board), what only installing the site needs, which must not stand in the way of what the first
// board needs: the web app manifest linked (the browser then fetches it and its icons), and the
// service worker registered (its install fetches the site's files again). Where there is no worker
// (a browser without them, a private window that refuses them) the game plays on, online only.
addEventListener('load', () => {
  const awaited = new Set(ZV_PICTURES.map((picture) => new URL(picture.file, location.href).href));
  const observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) awaited.delete(entry.name);
    if (awaited.size) return;
    observer.disconnect();
    const manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'manifest.webmanifest';
    document.head.append(manifest);
    if ('serviceWorker' in navigator)
      navigator.serviceWorker.register('sw.js').catch((error) => console.warn('zorvanka: no play offline: ' + error));
  });
  observer.observe({type: 'resource', buffered: true});
});
