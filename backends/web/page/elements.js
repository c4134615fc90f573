// The elements behind the program's peers, each known by its number, and what every one of them does.
const desk = document.getElementById('zv-desk');
const notice = document.getElementById('zv-notice');
const nodes = new Map();  // peer id -> its record
let nextId = 1;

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

function setParent(id, parentId) {
  const node = byId(id);
  const form = byId(parentId);
  node.parent = form ? parentId : 0;
  if (form) form.client.append(node.el);  // on top of the children already there
  else node.el.remove();
  place(node);
}

function setBounds(id, x, y, width, height) {
  const node = byId(id);
  Object.assign(node.el.style, {left: x + 'px', top: y + 'px', width: width + 'px', height: height + 'px'});
  node.width = width;
  node.height = height;
  if (node.canvas && node.kind !== 'form') {
    fitCanvas(node);
    post(PageEvent.Paint, id);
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
  } else if (node.kind === 'strip') {
    node.el.setAttribute('aria-label', text);
  }
}

function setFont(id, fontName, height, style) {
  const el = byId(id).el;
  el.style.font = cssFont(fontName, height, style);
  el.style.textDecoration = [style & FontStyle.Underline ? 'underline' : '', style & FontStyle.StrikeOut ? 'line-through' : ''].join(' ').trim() || 'none';
}

function focusable(node) { return node.kind === 'form' ? node.client : node.el; }
function setFocus(id) {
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
