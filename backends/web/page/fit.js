// Fitting the window to the screen, by the rules of frame.js (zvFitWindow), which fitted the page's
// markup's frame so before the program ran; the canvases take the device's pixels at the window's
// scale (ratio()).
const smallestTarget = 44;  // CSS pixels: the least a finger hits
let fitScale = zvFrame.scale;
let fittedRatio = (window.devicePixelRatio || 1) * fitScale;  // ratio() the canvases were last painted at
// Fits the window, and has every canvas painted again where its device pixels changed (the fit
// or the device's own ratio: zoom, another monitor). The window's designed size is its client
// area's with what the frame adds (zvFrame), not read from its layout: a fit forces no layout of
// the window the program is still building.
function fit() {
  const form = [...nodes.values()].find((n) => n.kind === 'form' && !n.closed && n.visible);
  if (!form) return;
  const width = form.width + zvFrame.across;
  const height = form.height + zvFrame.down - (form.menu.hidden ? zvFrame.menuBar : 0);
  const sides = buttonSides(form);
  fitScale = zvFitWindow(form.el, width, height, sides.length ? Math.min(...sides) : 0);
  if (dialog) fitDialog(dialog.el, dialog.buttons);
  if (ratio() !== fittedRatio) {
    fittedRatio = ratio();
    repaintCanvases();
  }
}
// The side of each push button of the window at its designed size. On a touch screen, the side
// of the square that a tap reaches: a button that lies over another (a tile over the edge it
// shares with its neighbour) takes that part, and the client area cuts off what lies beyond it.
function buttonSides(form) {
  const buttons = [...nodes.values()].filter((n) => n.kind === 'button' && n.width > 0 && n.height > 0);
  if (!zvTouchScreen.matches) return buttons.map((n) => Math.min(n.width, n.height));
  const box = (n) => {
    const x = parseFloat(n.el.style.left) || 0, y = parseFloat(n.el.style.top) || 0;
    return [x, y, x + n.width, y + n.height];
  };
  const shown = buttons.filter((n) => n.visible && n.parent === form.id);
  return shown.map((n, i) => {
    let [left, upper, right, bottom] = box(n);
    right = Math.min(right, form.width);
    bottom = Math.min(bottom, form.height);
    for (const over of shown.slice(i + 1)) {
      const [l, t, r, b] = box(over);
      const across = Math.min(r, right) - Math.max(l, left), down = Math.min(b, bottom) - Math.max(t, upper);
      if (across <= 0 || down <= 0 || across === down) continue;  // apart, or corner to corner
      if (across < down) {
        if (l > left) right = l;
        else left = r;
      } else if (t > upper) bottom = t;
      else upper = b;
    }
    return Math.min(right - left, bottom - upper);
  });
}
// The dialog at the window's scale; on a touch screen at least at the scale that puts the
// middles of its buttons a finger's width apart (and a pixel, for where the squares meet at a
// fraction of one), so that each has a square of its own to be tapped in (page.css draws it).
function fitDialog(el, buttons) {
  let scale = fitScale;
  if (zvTouchScreen.matches) {
    const lefts = buttons.map((b) => parseFloat(b.style.left)).sort((a, b) => a - b);
    for (let i = 1; i < lefts.length; i++)
      if (lefts[i] > lefts[i - 1]) scale = Math.max(scale, (smallestTarget + 1) / (lefts[i] - lefts[i - 1]));
  }
  el.style.zoom = scale === 1 ? '' : String(scale);
  el.style.setProperty('--zv-zoom', String(scale));
}
window.addEventListener('resize', fit);
zvTouchScreen.addEventListener('change', fit);
// The screen in the window's units: a window shown smaller has a larger screen around it.
function screenSize() { return [Math.round(window.innerWidth / fitScale), Math.round(window.innerHeight / fitScale)]; }
