// Painting: what the program draws on an element's canvas, at the device's pixels.

// Device pixels to a CSS pixel of the window: the device's own, times the window's fit.
function ratio() { return (window.devicePixelRatio || 1) * fitScale; }
// The canvas' backing store follows the device's pixels, so what the program draws stays sharp.
function fitCanvas(node) {
  const d = ratio();
  node.ratio = d;
  node.canvas.width = Math.round(node.width * d);
  node.canvas.height = Math.round(node.height * d);
  node.canvas.style.width = node.width + 'px';
  node.canvas.style.height = node.height + 'px';
}
// A colour the back end sends (peers.cpp's ToRgb): in a contrast theme a system colour is the
// system's own, as a desktop program's would be.
const contrastTheme = matchMedia('(forced-colors: active)');
const systemColours = ['ButtonFace', 'ButtonBorder', 'ButtonFace', 'CanvasText'];  // by number, from 1
const themeColours = new Map();  // system colour -> its CSS value in the theme
function colour(rgb) {
  const system = systemColours[(rgb >>> 24) - 1];
  if (!system || !contrastTheme.matches) return '#' + (rgb & 0xFFFFFF).toString(16).padStart(6, '0');
  if (!themeColours.has(system)) {
    const probe = document.createElement('span');
    probe.style.cssText = 'forced-color-adjust: none; color: ' + system;
    desk.append(probe);
    themeColours.set(system, getComputedStyle(probe).color);
    probe.remove();
  }
  return themeColours.get(system);
}
// The system's colours change as a contrast theme comes or goes, and as its scheme turns from dark
// to light or back while forced colours stay on: painted again in the new ones.
for (const query of [contrastTheme, matchMedia('(prefers-color-scheme: dark)')]) {
  query.addEventListener('change', () => {
    themeColours.clear();
    repaintCanvases();
  });
}

let painting = null;  // {node, ctx, d: its device pixels to a CSS pixel, clips: [l, t, r, b] in device pixels}
function beginPaint(id) {
  const node = byId(id);
  if (node.ratio !== ratio()) fitCanvas(node);
  const ctx = node.canvas.getContext('2d');
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  painting = {node, ctx, d: node.ratio, clips: []};
  return node.ratio;
}
function endPaint() { painting = null; }
function X(v) { return Math.round(v * painting.d); }
// The rectangle from (l, t) to (r, b), r and b outside it.
function fill(l, t, r, b, rgb) {
  const {ctx} = painting;
  ctx.fillStyle = colour(rgb);
  ctx.fillRect(X(l), X(t), X(r) - X(l), X(b) - X(t));
}
function line(x1, y1, x2, y2, rgb) {
  fill(Math.min(x1, x2), Math.min(y1, y2), Math.max(x1, x2) + 1, Math.max(y1, y2) + 1, rgb);
}
// `rgba`: R, G, B, A bytes a pixel, already at the device's size, every one opaque: put into the
// canvas as they are (no copy on a canvas of its own to draw from), where the clips let them.
function bitmap(x, y, width, height, rgba) {
  let [l, t, r, b] = [X(x), X(y), X(x) + width, X(y) + height];
  for (const c of painting.clips) [l, t, r, b] = [Math.max(l, c[0]), Math.max(t, c[1]), Math.min(r, c[2]), Math.min(b, c[3])];
  if (l < r && t < b) painting.ctx.putImageData(new ImageData(rgba, width, height), X(x), X(y), l - X(x), t - X(y), r - l, b - t);
}
function clip(l, t, r, b) {
  const {ctx} = painting;
  painting.clips.push([X(l), X(t), X(r), X(b)]);
  ctx.save();
  ctx.beginPath();
  ctx.rect(X(l), X(t), X(r) - X(l), X(b) - X(t));
  ctx.clip();
}
function unclip() {
  painting.clips.pop();
  painting.ctx.restore();
}

// Every canvas painted again, at the device's pixels as they are now.
function repaintCanvases() {
  for (const node of nodes.values())
    if (node.canvas) post(PageEvent.Paint, node.id);
}
// A new device pixel ratio (zoom, another monitor): the window fitted again, every canvas at the
// new size.
function watchRatio() {
  matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)').addEventListener('change', () => {
    fit();
    watchRatio();
  }, {once: true});
}
watchRatio();
