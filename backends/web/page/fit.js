// Fitting the window to the screen.
//
// Where the window (frame and the desk's margins included) is larger than the viewport at its
// designed size, the page shows it smaller, as a desktop scale below 100 % would: CSS zoom lays
// the window out and draws its text and menus at the new size, and the canvases take the
// device's pixels at that size (ratio()). Never so small that a tile is under 44 CSS pixels, the
// least a finger hits; a viewport too low for that scrolls down instead. On a touch screen the
// window also grows with the screen up to where it fits, as a desktop scale above 100 % would,
// and stands in the middle of it (page.css); with a mouse it keeps its designed size.
const deskMargin = [8, 24];  // the desk's padding across and down at the designed size
const smallestTarget = 44;
const touchScreen = matchMedia('(pointer: coarse)');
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
  const sides = buttonSides(form);
  // Once more where the window at its new size brought the page's scroll bar or took it away (it
  // takes from the viewport's width): then the fit that holds with it or without it.
  for (let pass = 0; pass < 2; pass++) {
    const across = document.documentElement.clientWidth, down = window.innerHeight;
    let scale = Math.min(across / (width + 2 * deskMargin[0]), down / (height + 2 * deskMargin[1]));
    if (!touchScreen.matches) scale = Math.min(1, scale);
    if (sides.length) scale = Math.max(scale, smallestTarget / Math.min(...sides));
    el.style.zoom = scale === 1 ? '' : String(scale);
    el.style.setProperty('--zv-zoom', String(scale));
    desk.style.padding = scale === 1 ? '' : deskMargin[1] * scale + 'px ' + deskMargin[0] * scale + 'px';
    fitScale = scale;
    if (document.documentElement.clientWidth === across) break;
  }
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
  if (!touchScreen.matches) return buttons.map((n) => Math.min(n.width, n.height));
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
  if (touchScreen.matches) {
    const lefts = buttons.map((b) => parseFloat(b.style.left)).sort((a, b) => a - b);
    for (let i = 1; i < lefts.length; i++)
      if (lefts[i] > lefts[i - 1]) scale = Math.max(scale, (smallestTarget + 1) / (lefts[i] - lefts[i - 1]));
  }
  el.style.zoom = scale === 1 ? '' : String(scale);
  el.style.setProperty('--zv-zoom', String(scale));
}
window.addEventListener('resize', fit);
touchScreen.addEventListener('change', fit);
// The screen in the window's units: a window shown smaller has a larger screen around it.
function screenSize() { return [Math.round(window.innerWidth / fitScale), Math.round(window.innerHeight / fitScale)]; }
