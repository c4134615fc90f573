// Fitting the window to the screen.
//
// Where the window (frame and the desk's margins included) is larger than the viewport at its
// designed size, the page shows it smaller, as a desktop scale below 100 % would: CSS zoom lays
// the window out and draws its text and menus at the new size, and the canvases take the
// device's pixels at that size (ratio()). Never so small that a tile is under 44 CSS pixels, the
// least a finger hits; a viewport too low for that scrolls down instead.
const deskMargin = [8, 24];  // the desk's padding across and down at the designed size
const smallestTarget = 44;
let fitScale = 1;
let fittedRatio = window.devicePixelRatio || 1;  // ratio() the canvases were last painted at
// Fits the window, and has every canvas painted again where its device pixels changed (the fit
// or the device's own ratio: zoom, another monitor).
function fit() {
  const form = [...nodes.values()].find((n) => n.kind === 'form' && !n.closed && n.visible);
  if (!form) return;
  const el = form.el;
  el.style.zoom = '';
  if (!form.minimised || !form.designed) form.designed = [el.offsetWidth, el.offsetHeight];
  const [width, height] = form.designed;
  const across = document.documentElement.clientWidth, down = window.innerHeight;
  let scale = Math.min(1, across / (width + 2 * deskMargin[0]), down / (height + 2 * deskMargin[1]));
  const sides = [...nodes.values()].filter((n) => n.kind === 'button' && n.width > 0 && n.height > 0)
    .map((n) => Math.min(n.width, n.height));
  if (sides.length) scale = Math.max(scale, Math.min(1, smallestTarget / Math.min(...sides)));
  el.style.zoom = scale === 1 ? '' : String(scale);
  desk.style.padding = scale === 1 ? '' : deskMargin[1] * scale + 'px ' + deskMargin[0] * scale + 'px';
  if (dialog) dialog.el.style.zoom = el.style.zoom;
  fitScale = scale;
  if (ratio() !== fittedRatio) {
    fittedRatio = ratio();
    repaintCanvases();
  }
}
window.addEventListener('resize', fit);
// The screen in the window's units: a window shown smaller has a larger screen around it.
function screenSize() { return [Math.round(window.innerWidth / fitScale), Math.round(window.innerHeight / fitScale)]; }
