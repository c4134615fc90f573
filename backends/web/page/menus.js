// The menus: the bar on the window, its entries and their drop-down lists, by mouse and by keyboard.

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
  el.addEventListener('mousedown', (e) => e.preventDefault());
  el.addEventListener('click', (e) => {
    e.stopPropagation();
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
  const holder = byId(parentId);  // the bar or an entry
  const item = byId(itemId);
  holder.items.push(item);
  if (holder.kind === 'menubar') {
    item.onBar = true;
    if (holder.form) attachItem(holder.form, item);
    return;
  }
  if (!holder.list) {
    holder.list = document.createElement('div');
    holder.list.className = 'zv-menu';
    holder.list.setAttribute('role', 'menu');
    holder.list.hidden = true;
    holder.el.setAttribute('aria-haspopup', 'menu');
    holder.el.setAttribute('aria-expanded', 'false');
    holder.el.append(holder.list);
  }
  item.owner = parentId;
  holder.list.append(item.el);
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
  post(PageEvent.Menu, item.id);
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
function menuKey(e) {
  const items = barItems();
  const focused = byId(Number(document.activeElement && document.activeElement.dataset.zvPeer));
  const barIndex = items.findIndex((i) => i === menuOpen || (focused && i === focused));
  const step = (list, from, by) => list[(from + by + list.length) % list.length];
  switch (e.key) {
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
      const to = step(items, barIndex, e.key === 'ArrowRight' ? 1 : -1);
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
        step(list, list.indexOf(focused), e.key === 'ArrowDown' ? 1 : -1).el.focus({preventScroll: true});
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
  e.preventDefault();
}
document.addEventListener('mousedown', (e) => {
  if (menuMode && !(e.target.closest && e.target.closest('.zv-menubar'))) closeMenus();
});
