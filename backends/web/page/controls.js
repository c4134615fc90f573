// The controls inside a window: push buttons and the tool bar strip.
function createButton() {
  const el = document.createElement('button');
  el.className = 'zv-button';
  el.type = 'button';
  el.style.display = 'none';
  const node = record('button', el);
  el.addEventListener('click', () => post(PageEvent.Click, node.id));
  el.addEventListener('focus', () => post(PageEvent.Focus, node.id, {focused: 1}));
  el.addEventListener('blur', () => post(PageEvent.Focus, node.id, {focused: 0}));
  return node.id;
}
// Drawn as the default button or as a plain one (the program's choice: it follows the focus).
function setDefault(id, on) { byId(id).el.classList.toggle('zv-default', !!on); }

function createStrip() {
  const el = document.createElement('div');
  el.className = 'zv-strip';
  el.tabIndex = -1;
  el.setAttribute('role', 'toolbar');  // named by its caption (setText), which it never draws
  el.style.display = 'none';
  const canvas = document.createElement('canvas');
  el.append(canvas);
  const node = record('strip', el);
  node.canvas = canvas;
  el.addEventListener('mousedown', (e) => { e.preventDefault(); el.focus(); });
  return node.id;
}
