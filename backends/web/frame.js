// The window fitted to the screen, run where the page's markup ends its frame: that frame is fitted
// before the browser first paints it, as the program's window will be (page/fit.js fits that one
// with the same function), so that a phone shows it at the size the window then takes.
//
// Where the window (frame and the desk's margins included) is larger than the viewport at its
// designed size, the page shows it smaller, as a desktop scale below 100 % would: CSS zoom lays
// the window out and draws its text and menus at the new size. Never so small that its smallest
// target is under 44 CSS pixels, the least a finger hits; a viewport too low for that scrolls down
// instead. On a touch screen the window also grows with the screen up to where it fits, as a
// desktop scale above 100 % would, and stands in the middle of it (page.css); with a mouse it keeps
// its designed size.
const zvTouchScreen = matchMedia('(pointer: coarse)');

// The viewport's size in CSS pixels, the page's scroll bar taken off: read once after each resize
// (a read has the browser lay the page out at once, also a window the program is still building).
let zvViewportSize = null;
let zvFittedScale = null;  // the scale zvFitWindow last measured the viewport at
addEventListener('resize', () => { zvViewportSize = null; });
// A pointer that changes (a mouse gives way to a finger) may change the scale: read it anew then.
zvTouchScreen.addEventListener('change', () => {
  zvViewportSize = null;
  zvFittedScale = null;
});
function zvViewport() {
  if (!zvViewportSize) zvViewportSize = [document.documentElement.clientWidth, window.innerHeight];
  return zvViewportSize;
}

// Shows `el`, a window of `width` x `height` CSS pixels at its designed size whose smallest target
// is `side` pixels (0: none), at the scale that fits it, and gives that scale.
function zvFitWindow(el, width, height, side) {
  const deskMargin = [8, 24];  // the desk's padding across and down at the designed size
  const smallestTarget = 44;
  const desk = el.parentElement;
  const fitted = (across, down) => {
    let scale = Math.min(across / (width + 2 * deskMargin[0]), down / (height + 2 * deskMargin[1]));
    if (!zvTouchScreen.matches) scale = Math.min(1, scale);
    return side ? Math.max(scale, smallestTarget / side) : scale;
  };
  const apply = (scale) => {
    el.style.zoom = scale === 1 ? '' : String(scale);
    el.style.setProperty('--zv-zoom', String(scale));
    desk.style.padding = scale === 1 ? '' : deskMargin[1] * scale + 'px ' + deskMargin[0] * scale + 'px';
    return scale;
  };
  // A window at the scale the page's window had last (the markup's frame the program's window
  // replaces, a fit again after a resize that changes nothing) brings no scroll bar and takes none
  // away: the viewport as last read holds, and nothing of the page's layout need be read. Else the
  // fit that holds with the scroll bar or without it, which takes from the viewport's width: once
  // more where the window at its new size brought it or took it away.
  const same = fitted(...zvViewport());
  if (same === zvFittedScale) return apply(same);
  for (let pass = 0; ; pass++) {
    zvViewportSize = null;
    const [across, down] = zvViewport();
    zvFittedScale = apply(fitted(across, down));
    zvViewportSize = null;
    if (pass === 1 || zvViewport()[0] === across) return zvFittedScale;
  }
}

// The markup's frame, fitted: its scale, the program's window's first (its canvases and icon are
// drawn at once at the pixels they keep); and what the frame adds to a client area (the borders,
// the title bar, the menu bar), from its style, which the program's window has too: the window's
// designed size without reading its layout again.
// A screen with a mouse as large as the frame with the desk's margins (the markup gives their
// sizes, in CSS pixels: the frame, what it adds to the client area, the margins) shows it at its
// designed size: then nothing of the page's layout is read while the page is parsed (in the one
// page a layout forced here, before its long script, costs the board about 9 ms).
const zvFrame = (() => {
  const frame = document.querySelector('#zv-desk > .zv-stand-in');
  const [width, height, across, down, menuBar, marginAcross, marginDown] = frame.dataset.zvSizes.split(' ').map(Number);
  const sizes = {across, down, menuBar};
  const designed = '(min-width: ' + (width + 2 * marginAcross) + 'px) and (min-height: ' + (height + 2 * marginDown) + 'px)';
  if (!zvTouchScreen.matches && matchMedia(designed).matches) {
    zvFittedScale = 1;
    zvViewportSize = [width + 2 * marginAcross, height + 2 * marginDown];  // at least so: all a fit at 1 needs
    return {...sizes, scale: 1};
  }
  const side = Number(zvTouchScreen.matches ? frame.dataset.zvTap : frame.dataset.zvTarget);
  return {...sizes, scale: zvFitWindow(frame, width, height, side)};
})();
