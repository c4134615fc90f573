// The keys: what the window's keys report to the program, and F10 and Alt alone for the menu bar.
// The keys (PageKey) whose browser action a form's own rules replace, held without Alt or Control:
// the program says which, at its start.
let formKeys = new Set();
function setFormKeys(keys) { formKeys = new Set(keys); }
// A key's name as the DOM gives it, but WebKitGTK names Shift+Tab (X's ISO_Left_Tab) 'Unidentified'
// on its way down, its code still 'Tab'.
function keyName(e) {
  return e.key === 'Unidentified' && e.code === 'Tab' ? 'Tab' : e.key;
}
// A key event's fields: {key: a PageKey, letter, modifiers: PageModifier bits}.
function keyOf(e) {
  let key = PageKeyOfDom[keyName(e)] || PageKey.Other, letter = 0;
  const m = /^Key([A-Z])$/.exec(e.code);
  if (!key && m) key = PageKey.Letter, letter = m[1].charCodeAt(0);
  const modifiers = (e.shiftKey ? PageModifier.Shift : 0) | (e.altKey ? PageModifier.Alt : 0) |
                    (e.ctrlKey ? PageModifier.Control : 0);
  return {key, letter, modifiers};
}
let altAlone = false;
document.addEventListener('keydown', (e) => {
  if (ended) return;
  altAlone = e.key === 'Alt' && !dialog && !e.repeat;
  if (dialog) return dialogKey(e);
  if (menuMode) return menuKey(e);
  if (e.key === 'F10' && !e.altKey && !e.ctrlKey && !e.shiftKey) {
    e.preventDefault();
    return enterMenuMode();
  }
  const form = [...nodes.values()].find((n) => n.kind === 'form' && !n.closed && n.visible && !n.minimised);
  if (!form) return;
  const key = keyOf(e);
  if (formKeys.has(key.key) && !e.altKey && !e.ctrlKey && !e.metaKey) e.preventDefault();
  else if (key.key === PageKey.Letter && e.altKey) e.preventDefault();
  if (key.key) post(PageEvent.KeyPress, form.id, key);
}, true);
// Alt pressed to leave the page (Alt+Tab) is no press of Alt alone.
window.addEventListener('blur', () => { altAlone = false; });
document.addEventListener('keyup', (e) => {
  if (e.key === 'Alt' && altAlone && !dialog && !ended) {
    e.preventDefault();
    if (menuMode) closeMenus();
    else enterMenuMode();
  }
  altAlone = false;
}, true);
