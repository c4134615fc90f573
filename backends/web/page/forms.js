// The program's window: its frame with the title bar and its boxes, the menu bar and the client area.
function createForm() {
  const el = document.createElement('div');
  el.className = 'zv-window';
  el.setAttribute('role', 'application');
  el.style.display = 'none';
  const bar = document.createElement('div');
  bar.className = 'zv-titlebar';
  const icon = document.createElement('canvas');
  icon.className = 'zv-icon';
  icon.width = icon.height = 16;
  icon.setAttribute('aria-hidden', 'true');
  const title = document.createElement('span');
  title.className = 'zv-title';
  const boxes = document.createElement('span');
  boxes.className = 'zv-boxes';
  bar.append(icon, title, boxes);
  const menu = document.createElement('div');
  menu.className = 'zv-menubar';
  menu.setAttribute('role', 'menubar');
  menu.hidden = true;
  const client = document.createElement('div');
  client.className = 'zv-client';
  client.tabIndex = -1;
  const canvas = document.createElement('canvas');
  canvas.className = 'zv-surface';
  canvas.setAttribute('aria-hidden', 'true');
  client.append(canvas);
  el.append(bar, menu, client);
  desk.append(el);
  const node = record('form', el);
  Object.assign(node, {bar, icon, title, boxes, menu, client, canvas, shown: false, minimised: false});
  el.setAttribute('aria-labelledby', 'zv-title-' + node.id);
  title.id = 'zv-title-' + node.id;
  client.addEventListener('mousedown', (e) => {
    if (e.target === client || e.target === canvas) {
      e.preventDefault();
      client.focus();
    }
  });
  return node.id;
}

function frameBox(node, label, glyph, action) {
  const box = document.createElement('button');
  box.className = 'zv-box';
  box.tabIndex = -1;
  box.setAttribute('aria-label', label);
  box.textContent = glyph;
  box.addEventListener('mousedown', (e) => e.preventDefault());
  box.addEventListener('click', action);
  node.boxes.append(box);
}

function setFrame(id, minimize) {
  const node = byId(id);
  node.boxes.replaceChildren();
  if (minimize) frameBox(node, 'Minimise', '\u2013', () => minimise(node, !node.minimised));
  frameBox(node, 'Close', '\u00d7', () => closeForm(id));
}

// A minimised window keeps only its title bar; restoring it reports that it is shown.
function minimise(node, minimised) {
  node.minimised = minimised;
  node.menu.style.display = node.client.style.display = minimised ? 'none' : '';
  if (!minimised) post(PageEvent.Shown, node.id, {minimised: 0});
}

function setClientSize(id, width, height) {
  const node = byId(id);
  node.width = width;
  node.height = height;
  node.client.style.width = width + 'px';
  node.client.style.height = height + 'px';
  fit();
  fitCanvas(node);
  post(PageEvent.Paint, id);
}

// The frame the page's markup shows until the program's window does (or the program ends).
function removeStandIn() {
  for (const standIn of desk.querySelectorAll('.zv-stand-in')) standIn.remove();
}
function showForm(node, visible) {
  node.visible = visible;
  node.el.style.display = visible ? '' : 'none';
  if (visible) {
    removeStandIn();
    fit();
  }
  if (visible && !node.shown) {
    node.shown = true;
    post(PageEvent.Shown, node.id, {minimised: node.minimised ? 1 : 0});
  }
}

function closeForm(id) {
  const node = byId(id);
  if (!node || node.closed) return;
  closeMenus();
  node.closed = true;
  node.el.style.display = 'none';
  post(PageEvent.Closed, id);
}

// The title bar's icon is 16 CSS pixels square: drawn by the program at the device's pixels for
// that, as the canvases are (ratio()), so that it stays sharp at any device scale and fit.
function iconPixels(id) { return byId(id) ? Math.max(1, Math.round(16 * ratio())) : 0; }
// `rgba`: the icon at size x size device pixels; the tab's icon (16 CSS pixels too) takes the same,
// as a PNG made off the program's way (toBlob), the last one drawn.
let iconsDrawn = 0;
function setIcon(id, size, rgba) {
  const node = byId(id);
  node.icon.width = node.icon.height = size;
  node.icon.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), size, size), 0, 0);
  const link = document.getElementById('zv-favicon'), drawn = ++iconsDrawn;
  if (link) node.icon.toBlob((png) => {
    const reader = new FileReader();
    reader.addEventListener('load', () => { if (drawn === iconsDrawn) link.href = reader.result; });
    if (png) reader.readAsDataURL(png);
  }, 'image/png');
}
