// The page's half of the web back end: the elements behind the toolkit's peers, the queue of
// what they report (read by the program's message loop), the modal dialog, and the start and
// the end of the program. The WebAssembly half (peers.cpp) calls the functions of `Zv`.
const Zv = (() => {
  'use strict';
  const desk = document.getElementById('zv-desk');
  const notice = document.getElementById('zv-notice');
  const nodes = new Map();  // peer id -> its record
  let nextId = 1;

  // ---- the queue of what the elements report ----------------------------------------------
  // An event is [kind, id, a, b, c]: the program's loop takes them one at a time, in order.
  const Event = {Click: 1, Key: 2, Menu: 3, Shown: 4, Closed: 5, Paint: 6, DialogButton: 7, DialogClose: 8, Focus: 9};
  const queue = [];
  let waiting = null;
  function post(...event) {
    if (waiting) {
      const resolve = waiting;
      waiting = null;
      resolve(event);
    } else {
      queue.push(event);
    }
  }
  function next() {
    return queue.length ? Promise.resolve(queue.shift()) : new Promise((resolve) => { waiting = resolve; });
  }

  // ---- the window font, carried by the page ----------------------------------------------
  // The window font "MS Sans Serif" has a stand-in whose "0" is 13 pixels high at 11 pixels, as
  // the window's layout expects; the program starts once the browser has it.
  const windowFamily = 'ZvWindowFont';
  let windowMetrics = null;  // {ascender, descender, unitsPerEm} from the font's own tables
  function loadFont(bytes) {
    windowMetrics = fontMetrics(bytes);
    const face = new FontFace(windowFamily, bytes);
    document.fonts.add(face);
    return face.load().catch((error) => {
      console.error('zorvanka: the built-in window font could not be loaded: ' + error);
    });
  }
  // The vertical metrics of a TrueType font (its 'head' and 'hhea' tables), or null.
  function fontMetrics(bytes) {
    const data = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const tables = {};
    for (let i = 0, n = data.getUint16(4); i < n; i++) {
      const at = 12 + 16 * i;
      tables[String.fromCharCode(...bytes.subarray(at, at + 4))] = data.getUint32(at + 8);
    }
    if (tables.head === undefined || tables.hhea === undefined) return null;
    return {unitsPerEm: data.getUint16(tables.head + 18), ascender: data.getInt16(tables.hhea + 4),
            descender: data.getInt16(tables.hhea + 6)};
  }
  // The height of a line of text in a font `pixels` high, as a desktop's font engine gives it:
  // the ascent and the descent each rounded up to whole pixels.
  function fontHeight(name, pixels, style) {
    pixels = Math.abs(pixels);
    if (name === 'MS Sans Serif' && windowMetrics) {
      const {unitsPerEm, ascender, descender} = windowMetrics;
      return Math.ceil(ascender * pixels / unitsPerEm - 1e-9) + Math.ceil(-descender * pixels / unitsPerEm - 1e-9);
    }
    measurer.font = cssFont(name, pixels, style);
    const m = measurer.measureText('0');
    return Math.ceil(m.fontBoundingBoxAscent) + Math.ceil(m.fontBoundingBoxDescent);
  }
  function cssFont(name, height, style) {
    const family = name === 'MS Sans Serif' ? windowFamily : JSON.stringify(name) + ', ' + windowFamily;
    return (style & 2 ? 'italic ' : '') + (style & 1 ? 'bold ' : '') + Math.abs(height) + 'px ' + family;
  }
  const measurer = document.createElement('canvas').getContext('2d');
  function textWidth(font, text) {
    measurer.font = font;
    return Math.ceil(measurer.measureText(text).width);
  }
  const messageFont = '12px ' + windowFamily;
  const messageLine = () => fontHeight('MS Sans Serif', 12, 0);

  // ---- fitting the window to the screen -------------------------------------------------------
  // Where the window (frame and the desk's margins included) is larger than the viewport at its
  // designed size, the page shows it smaller, as a desktop scale below 100 % would: CSS zoom lays
  // the window out and draws its text and menus at the new size, and the canvases take the
  // device's pixels at that size (ratio()). Never so small that a tile is under 44 CSS pixels, the
  // least a finger hits; a viewport too low for that scrolls down instead.
  const deskMargin = [8, 24];  // the desk's padding across and down at the designed size
  const smallestTarget = 44;
  let fitScale = 1;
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
    if (scale !== fitScale) {
      fitScale = scale;
      repaintCanvases();
    }
  }
  window.addEventListener('resize', fit);

  // ---- drawing on a peer's canvas -----------------------------------------------------------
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
  function colour(rgb) { return '#' + (rgb & 0xFFFFFF).toString(16).padStart(6, '0'); }

  // ---- the elements -----------------------------------------------------------------------
  function record(kind, el) {
    const id = nextId++;
    const node = {id, kind, el, parent: 0, width: 0, height: 0, visible: false, text: ''};
    el.dataset.zvPeer = id;
    nodes.set(id, node);
    return node;
  }
  function byId(id) { return nodes.get(id); }
  function destroy(id) {
    const node = byId(id);
    if (!node) return;
    node.el.remove();
    nodes.delete(id);
  }
  function place(node) {
    const el = node.el;
    el.style.display = node.visible && node.parent ? '' : 'none';
  }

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
    client.addEventListener('mousedown', (event) => {
      if (event.target === client || event.target === canvas) {
        event.preventDefault();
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
    box.addEventListener('mousedown', (event) => event.preventDefault());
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
    if (!minimised) post(Event.Shown, node.id, 0);
  }

  function setClientSize(id, width, height) {
    const node = byId(id);
    node.width = width;
    node.height = height;
    node.client.style.width = width + 'px';
    node.client.style.height = height + 'px';
    fit();
    fitCanvas(node);
    post(Event.Paint, id);
  }

  function showForm(node, visible) {
    node.visible = visible;
    node.el.style.display = visible ? '' : 'none';
    if (visible) fit();
    if (visible && !node.shown) {
      node.shown = true;
      post(Event.Shown, node.id, node.minimised ? 1 : 0);
    }
  }

  function closeForm(id) {
    const node = byId(id);
    if (!node || node.closed) return;
    closeMenus();
    node.closed = true;
    node.el.style.display = 'none';
    post(Event.Closed, id);
  }

  function createButton() {
    const el = document.createElement('button');
    el.className = 'zv-button';
    el.type = 'button';
    el.style.display = 'none';
    const node = record('button', el);
    el.addEventListener('click', () => post(Event.Click, node.id));
    el.addEventListener('focus', () => post(Event.Focus, node.id, 1));
    el.addEventListener('blur', () => post(Event.Focus, node.id, 0));
    return node.id;
  }
  // Drawn as the default button or as a plain one (the program's choice: it follows the focus).
  function setDefault(id, on) { byId(id).el.classList.toggle('zv-default', !!on); }

  function createStrip() {
    const el = document.createElement('div');
    el.className = 'zv-strip';
    el.tabIndex = -1;
    el.setAttribute('aria-hidden', 'true');
    el.style.display = 'none';
    const canvas = document.createElement('canvas');
    el.append(canvas);
    const node = record('strip', el);
    node.canvas = canvas;
    el.addEventListener('mousedown', (event) => { event.preventDefault(); el.focus(); });
    return node.id;
  }

  function setParent(id, parentId) {
    const node = byId(id);
    const parent = byId(parentId);
    node.parent = parent ? parentId : 0;
    if (parent) parent.client.append(node.el);  // on top of the children already there
    else node.el.remove();
    place(node);
  }

  function setBounds(id, left, top, width, height) {
    const node = byId(id);
    Object.assign(node.el.style, {left: left + 'px', top: top + 'px', width: width + 'px', height: height + 'px'});
    node.width = width;
    node.height = height;
    if (node.canvas && node.kind !== 'form') {
      fitCanvas(node);
      post(Event.Paint, id);
    }
  }

  function setVisible(id, visible) {
    const node = byId(id);
    if (node.kind === 'form') return showForm(node, visible);
    node.visible = visible;
    place(node);
  }

  function setText(id, text) {
    const node = byId(id);
    node.text = text;
    if (node.kind === 'form') {
      node.title.textContent = text;
      document.title = text;
    } else if (node.kind === 'button') {
      node.el.textContent = text;
    }
  }

  function setFont(id, name, height, style) {
    const el = byId(id).el;
    el.style.font = cssFont(name, height, style);
    el.style.textDecoration = [style & 4 ? 'underline' : '', style & 8 ? 'line-through' : ''].join(' ').trim() || 'none';
  }

  function focusable(node) { return node.kind === 'form' ? node.client : node.el; }
  function focus(id) {
    const node = byId(id);
    if (node) focusable(node).focus({preventScroll: true});
  }
  function hasFocus(id) {
    const node = byId(id);
    return !!node && document.activeElement === focusable(node);
  }
  function active(id) {
    const node = byId(id);
    return !!node && !node.closed && !dialog && node.el.contains(document.activeElement);
  }

  function setIcon(id, width, height, rgba) {
    const node = byId(id);
    const image = new ImageData(new Uint8ClampedArray(rgba), width, height);
    const full = document.createElement('canvas');
    full.width = width;
    full.height = height;
    full.getContext('2d').putImageData(image, 0, 0);
    const ctx = node.icon.getContext('2d');
    ctx.clearRect(0, 0, 16, 16);
    ctx.drawImage(full, 0, 0, 16, 16);
    const link = document.getElementById('zv-favicon');
    if (link) link.href = full.toDataURL('image/png');
  }

  // ---- painting -------------------------------------------------------------------------
  let painting = null;  // {node, ctx}
  function beginPaint(id) {
    const node = byId(id);
    if (node.ratio !== ratio()) fitCanvas(node);
    const ctx = node.canvas.getContext('2d');
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    painting = {node, ctx, d: node.ratio};
    return node.ratio;
  }
  function endPaint() { painting = null; }
  function X(v) { return Math.round(v * painting.d); }
  function fill(left, top, right, bottom, rgb) {
    const {ctx} = painting;
    ctx.fillStyle = colour(rgb);
    ctx.fillRect(X(left), X(top), X(right) - X(left), X(bottom) - X(top));
  }
  function line(x1, y1, x2, y2, rgb) {
    fill(Math.min(x1, x2), Math.min(y1, y2), Math.max(x1, x2) + 1, Math.max(y1, y2) + 1, rgb);
  }
  // `rgba`: R, G, B, A bytes a pixel, already at the device's size.
  function bitmap(x, y, width, height, rgba) {
    const scratch = document.createElement('canvas');
    scratch.width = width;
    scratch.height = height;
    scratch.getContext('2d').putImageData(new ImageData(rgba, width, height), 0, 0);
    painting.ctx.drawImage(scratch, X(x), X(y));
  }
  function clip(left, top, right, bottom) {
    const {ctx} = painting;
    ctx.save();
    ctx.beginPath();
    ctx.rect(X(left), X(top), X(right) - X(left), X(bottom) - X(top));
    ctx.clip();
  }
  function unclip() { painting.ctx.restore(); }

  // Every canvas painted again, at the device's pixels as they are now.
  function repaintCanvases() {
    for (const node of nodes.values())
      if (node.canvas) post(Event.Paint, node.id);
  }
  // A new device pixel ratio (zoom, another monitor): every canvas again at the new size.
  let watchedRatio = window.devicePixelRatio || 1;
  function watchRatio() {
    matchMedia('(resolution: ' + watchedRatio + 'dppx)').addEventListener('change', () => {
      watchedRatio = window.devicePixelRatio || 1;
      fit();
      repaintCanvases();
      watchRatio();
    }, {once: true});
  }
  watchRatio();

  // ---- menus ----------------------------------------------------------------------------
  // A menu item is an entry element; one with entries of its own opens a drop-down list.
  let menuOpen = null;  // the bar entry whose list is open
  let menuMode = false;  // the bar has the keyboard (F10 or Alt)
  let focusBeforeMenu = null;

  function createMenuItem() {
    const el = document.createElement('div');
    el.className = 'zv-menuitem';
    el.setAttribute('role', 'menuitem');
    el.tabIndex = -1;
    const label = document.createElement('span');
    el.append(label);
    const node = record('menuitem', el);
    Object.assign(node, {label, items: [], list: null, owner: 0});
    el.addEventListener('mousedown', (event) => event.preventDefault());
    el.addEventListener('click', (event) => {
      event.stopPropagation();
      if (node.items.length) toggleMenu(node);
      else choose(node);
    });
    el.addEventListener('mouseenter', () => {
      if (menuOpen && node.onBar && menuOpen !== node) openMenu(node, false);
      else if (!node.onBar && node.owner) el.focus({preventScroll: true});
    });
    return node.id;
  }
  function createMenuBar() {
    const el = document.createElement('div');
    const node = record('menubar', el);
    node.items = [];
    return node.id;
  }
  function menuCaption(id, caption) { byId(id).label.textContent = caption; }
  function menuAdd(parentId, itemId) {
    const parent = byId(parentId);
    const item = byId(itemId);
    parent.items.push(item);
    if (parent.kind === 'menubar') {
      item.onBar = true;
      if (parent.form) attachItem(parent.form, item);
      return;
    }
    if (!parent.list) {
      parent.list = document.createElement('div');
      parent.list.className = 'zv-menu';
      parent.list.setAttribute('role', 'menu');
      parent.list.hidden = true;
      parent.el.setAttribute('aria-haspopup', 'menu');
      parent.el.setAttribute('aria-expanded', 'false');
      parent.el.append(parent.list);
    }
    item.owner = parentId;
    parent.list.append(item.el);
  }
  function attachItem(form, item) { form.menu.append(item.el); }
  function setMenu(formId, barId) {
    const form = byId(formId);
    form.menu.replaceChildren();
    const bar = byId(barId);
    form.menu.hidden = !bar;
    if (!bar) return;
    bar.form = form;
    for (const item of bar.items) attachItem(form, item);
  }
  function openMenu(item, withKeyboard) {
    closeMenus(true);
    menuOpen = item;
    item.el.classList.add('zv-open');
    if (item.list) {
      item.list.hidden = false;
      item.el.setAttribute('aria-expanded', 'true');
      if (withKeyboard && item.items.length) item.items[0].el.focus({preventScroll: true});
    }
  }
  function toggleMenu(item) {
    if (menuOpen === item) return closeMenus();
    if (!menuMode) focusBeforeMenu = document.activeElement;
    menuMode = true;
    openMenu(item, false);
  }
  // Closes the open list; `keepMode` leaves the bar with the keyboard.
  function closeMenus(keepMode) {
    if (menuOpen) {
      menuOpen.el.classList.remove('zv-open');
      if (menuOpen.list) {
        menuOpen.list.hidden = true;
        menuOpen.el.setAttribute('aria-expanded', 'false');
      }
      menuOpen = null;
    }
    if (!keepMode && menuMode) {
      menuMode = false;
      for (const node of nodes.values()) if (node.kind === 'menuitem') node.el.classList.remove('zv-open');
      const back = focusBeforeMenu;
      focusBeforeMenu = null;
      if (back && back.isConnected && back.offsetParent !== null) back.focus({preventScroll: true});
      else {
        const form = [...nodes.values()].find((n) => n.kind === 'form' && !n.closed);
        if (form) form.client.focus({preventScroll: true});
      }
    }
  }
  function choose(item) {
    closeMenus();
    post(Event.Menu, item.id);
  }
  function barItems() {
    const form = [...nodes.values()].find((n) => n.kind === 'form' && !n.closed && n.visible);
    return form ? [...form.menu.children].map((el) => byId(Number(el.dataset.zvPeer))) : [];
  }
  function enterMenuMode() {
    const items = barItems();
    if (!items.length) return;
    focusBeforeMenu = document.activeElement;
    menuMode = true;
    items[0].el.classList.add('zv-open');
    items[0].el.focus({preventScroll: true});
  }
  // The keys while the menu bar has the keyboard.
  function menuKey(event) {
    const items = barItems();
    const focused = byId(Number(document.activeElement && document.activeElement.dataset.zvPeer));
    const barIndex = items.findIndex((i) => i === menuOpen || (focused && i === focused));
    const step = (list, from, by) => list[(from + by + list.length) % list.length];
    switch (event.key) {
      case 'Escape':
        if (menuOpen) {
          const item = menuOpen;
          closeMenus(true);
          item.el.classList.add('zv-open');
          item.el.focus({preventScroll: true});
        } else {
          closeMenus();
        }
        break;
      case 'ArrowLeft':
      case 'ArrowRight': {
        if (barIndex < 0) break;
        const to = step(items, barIndex, event.key === 'ArrowRight' ? 1 : -1);
        const wasOpen = !!menuOpen;
        closeMenus(true);
        for (const i of items) i.el.classList.remove('zv-open');
        if (wasOpen) openMenu(to, true);
        else to.el.classList.add('zv-open'), to.el.focus({preventScroll: true});
        break;
      }
      case 'ArrowDown':
      case 'ArrowUp':
        if (!menuOpen && focused && focused.onBar) openMenu(focused, true);
        else if (menuOpen && focused && focused.owner === menuOpen.id) {
          const list = menuOpen.items;
          step(list, list.indexOf(focused), event.key === 'ArrowDown' ? 1 : -1).el.focus({preventScroll: true});
        } else if (menuOpen && menuOpen.items.length) menuOpen.items[0].el.focus({preventScroll: true});
        break;
      case 'Enter':
      case ' ':
        if (focused && focused.onBar && focused.items.length) openMenu(focused, true);
        else if (focused && !focused.items.length) choose(focused);
        break;
      case 'Alt':
      case 'F10':
        closeMenus();
        break;
      default:
        break;
    }
    event.preventDefault();
  }
  document.addEventListener('mousedown', (event) => {
    if (menuMode && !(event.target.closest && event.target.closest('.zv-menubar'))) closeMenus();
  });

  // ---- keys ---------------------------------------------------------------------------------
  const keyCodes = {Tab: 1, ArrowLeft: 2, ArrowRight: 3, ArrowUp: 4, ArrowDown: 5, Escape: 6, Enter: 7, ' ': 8};
  // The keys whose browser default the program's own rules replace.
  const ruled = new Set(['Tab', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Enter', 'Escape']);
  function keyOf(event) {
    let key = keyCodes[event.key] || 0, letter = 0;
    const m = /^Key([A-Z])$/.exec(event.code);
    if (!key && m) key = 9, letter = m[1].charCodeAt(0);
    return [key, letter, (event.shiftKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.ctrlKey ? 4 : 0)];
  }
  let altAlone = false;
  document.addEventListener('keydown', (event) => {
    if (ended) return;
    altAlone = event.key === 'Alt' && !dialog && !event.repeat;
    if (dialog) return dialogKey(event);
    if (menuMode) return menuKey(event);
    if (event.key === 'F10' && !event.altKey && !event.ctrlKey && !event.shiftKey) {
      event.preventDefault();
      return enterMenuMode();
    }
    const form = [...nodes.values()].find((n) => n.kind === 'form' && !n.closed && n.visible && !n.minimised);
    if (!form) return;
    const [key, letter, mods] = keyOf(event);
    if (ruled.has(event.key) && !event.ctrlKey && !event.metaKey) event.preventDefault();
    else if (key === 9 && event.altKey) event.preventDefault();
    if (key) post(Event.Key, form.id, key, letter, mods);
  }, true);
  // Alt pressed to leave the page (Alt+Tab) is no press of Alt alone.
  window.addEventListener('blur', () => { altAlone = false; });
  document.addEventListener('keyup', (event) => {
    if (event.key === 'Alt' && altAlone && !dialog && !ended) {
      event.preventDefault();
      if (menuMode) closeMenus();
      else enterMenuMode();
    }
    altAlone = false;
  }, true);

  // ---- the modal dialog -------------------------------------------------------------------
  let dialog = null;  // {el, buttons}
  // `layout`: {title, lines, wrap (the width the lines wrap at, 0: none), text: [l, t, w, h],
  // client: [w, h], buttons: [[caption, l, t, w, h]]}
  function openDialog(layout) {
    const el = document.createElement('dialog');
    el.className = 'zv-dialog';
    const bar = document.createElement('div');
    bar.className = 'zv-titlebar';
    const title = document.createElement('span');
    title.className = 'zv-title';
    title.id = 'zv-dialog-title';
    title.textContent = layout.title;
    const boxes = document.createElement('span');
    boxes.className = 'zv-boxes';
    const close = document.createElement('button');
    close.className = 'zv-box';
    close.tabIndex = -1;
    close.setAttribute('aria-label', 'Close');
    close.textContent = '\u00d7';
    close.addEventListener('mousedown', (event) => event.preventDefault());
    close.addEventListener('click', () => post(Event.DialogClose, 0));
    boxes.append(close);
    bar.append(title, boxes);
    el.setAttribute('aria-labelledby', title.id);
    const client = document.createElement('div');
    client.className = 'zv-dialog-client';
    client.style.width = layout.client[0] + 'px';
    client.style.height = layout.client[1] + 'px';
    const text = document.createElement('div');
    text.className = 'zv-text';
    text.id = 'zv-dialog-text';
    text.lang = 'ru';
    const [l, t, w, h] = layout.text;
    Object.assign(text.style, {left: l + 'px', top: t + 'px', width: w + 'px', height: h + 'px',
                               font: messageFont, lineHeight: messageLine() + 'px'});
    text.textContent = wrapLines(layout.lines, layout.wrap).join('\n');  // where it was measured
    el.setAttribute('aria-describedby', text.id);
    client.append(text);
    const buttons = layout.buttons.map(([caption, bl, bt, bw, bh], index) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'zv-button zv-dialog-button';
      Object.assign(b.style, {left: bl + 'px', top: bt + 'px', width: bw + 'px', height: bh + 'px', font: messageFont});
      const amp = caption.indexOf('&');
      if (amp >= 0 && amp + 1 < caption.length) {
        const u = document.createElement('u');
        u.textContent = caption[amp + 1];
        b.append(caption.slice(0, amp), u, caption.slice(amp + 2));
        b.setAttribute('aria-keyshortcuts', 'Alt+' + caption[amp + 1].toUpperCase());
      } else {
        b.textContent = caption;
      }
      b.addEventListener('click', () => post(Event.DialogButton, 0, index));
      client.append(b);
      return b;
    });
    el.append(bar, client);
    // Esc is one of the dialog's keys (it answers as the dialog says), not the browser's cancel.
    el.addEventListener('cancel', (event) => event.preventDefault());
    if (fitScale !== 1) el.style.zoom = String(fitScale);
    document.body.append(el);
    el.showModal();
    dialog = {el, buttons};
    dialogFocus(0);
  }
  function dialogFocus(index) {
    if (!dialog) return;
    dialog.buttons.forEach((b, i) => b.classList.toggle('zv-default', i === index));
    if (dialog.buttons[index]) dialog.buttons[index].focus({preventScroll: true});
  }
  function dialogFocused() { return dialog ? dialog.buttons.indexOf(document.activeElement) : -1; }
  function closeDialog() {
    if (!dialog) return;
    dialog.el.close();
    dialog.el.remove();
    dialog = null;
  }
  function dialogKey(event) {
    const [key, letter, mods] = keyOf(event);
    // Space presses the focused button itself, as on any push button.
    if (event.key === ' ' && !event.altKey && !event.ctrlKey) return;
    if (event.ctrlKey || event.metaKey || !key) {
      if (event.key === 'Escape' || event.key === 'Tab') event.preventDefault();
      return;
    }
    event.preventDefault();
    post(Event.Key, 0, key, letter, mods, dialogFocused());
  }
  // The lines of a text split by CR (or CR LF).
  function lines(text) { return text.split(/\r\n?/); }
  // A text's lines, each also broken at spaces to `width` when it is not 0.
  function wrapLines(textLines, width) {
    if (!width) return textLines;
    const out = [];
    for (const line of textLines) {
      let current = '';
      for (const word of line.split(/(?<= )/)) {
        if (current && textWidth(messageFont, current + word.trimEnd()) > width) {
          out.push(current.trimEnd());
          current = word;
        } else {
          current += word;
        }
      }
      out.push(current);
    }
    return out;
  }
  function messageTextSize(lines, width) {
    const shown = wrapLines(lines, width);
    const w = Math.max(0, ...shown.map((l) => textWidth(messageFont, l)));
    return [w, shown.length * messageLine()];
  }
  function messageButtonSize(caption) {
    return [textWidth(messageFont, caption.replace('&', '')) + 16, messageLine() + 10];
  }

  // ---- the start and the end --------------------------------------------------------------
  let ended = false;
  function say(html, className) {
    notice.className = className;
    notice.replaceChildren(...html);
    notice.hidden = false;
  }
  function restartButton() {
    const again = document.createElement('button');
    again.type = 'button';
    again.className = 'zv-button zv-again';
    again.textContent = 'Start again';
    again.addEventListener('click', () => location.reload());
    return again;
  }
  function programEnded(code) {
    if (ended) return;
    ended = true;
    closeDialog();
    desk.replaceChildren();
    const text = document.createElement('p');
    text.textContent = code === 0 ? 'Zorvanka has ended.' : 'Zorvanka has ended with exit code ' + code + '.';
    notice.dataset.exitCode = code;
    say([text, restartButton()], 'zv-ended');
    notice.querySelector('button').focus();
  }
  function failed(what) {
    if (ended) return;
    ended = true;
    closeDialog();
    const text = document.createElement('p');
    text.textContent = typeof WebAssembly !== 'object'
      ? 'Zorvanka cannot run in this browser: it has no WebAssembly, or WebAssembly is turned off.'
      : 'Zorvanka stopped: ' + what;
    say([text, restartButton()], 'zv-failed');
  }
  // The screen in the window's units: a window shown smaller has a larger screen around it.
  function screenSize() { return [Math.round(window.innerWidth / fitScale), Math.round(window.innerHeight / fitScale)]; }

  return {
    Event, post, next, loadFont, fontHeight, ratio, screenSize,
    destroy, createForm, setFrame, setClientSize, closeForm, createButton, setDefault, createStrip, setParent, setBounds,
    setVisible, setText, setFont, focus, hasFocus, active, setIcon,
    beginPaint, endPaint, fill, line, bitmap, clip, unclip,
    createMenuItem, createMenuBar, menuCaption, menuAdd, setMenu,
    lines, openDialog, dialogFocus, closeDialog, messageTextSize, messageButtonSize,
    programEnded, failed,
  };
})();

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
