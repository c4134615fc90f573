// The modal message dialog: a <dialog> laid out as the program measured it, and its keys.
let dialog = null;  // {el, buttons}
// `layout`: {title, language (a BCP 47 tag, '': not known), lines, wrap (the width the lines wrap at, 0: none), text: [l, t, w, h],
// client: [w, h], buttons: [[caption, l, t, w, h, access key's place in caption (-1: none)]]}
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
  const closeBox = document.createElement('button');
  closeBox.className = 'zv-box';
  closeBox.tabIndex = -1;
  closeBox.setAttribute('aria-label', 'Close');
  closeBox.textContent = '\u00d7';
  closeBox.addEventListener('mousedown', (e) => e.preventDefault());
  closeBox.addEventListener('click', () => post(PageEvent.DialogClose, 0));
  boxes.append(closeBox);
  bar.append(title, boxes);
  el.setAttribute('aria-labelledby', title.id);
  const client = document.createElement('div');
  client.className = 'zv-dialog-client';
  client.style.width = layout.client[0] + 'px';
  client.style.height = layout.client[1] + 'px';
  const text = document.createElement('div');
  text.className = 'zv-text';
  text.id = 'zv-dialog-text';
  if (layout.language) text.lang = layout.language;
  const [l, t, w, h] = layout.text;
  Object.assign(text.style, {left: l + 'px', top: t + 'px', width: w + 'px', height: h + 'px',
                             font: messageFont, lineHeight: messageLine() + 'px'});
  text.textContent = wrapLines(layout.lines, layout.wrap).join('\n');  // where it was measured
  el.setAttribute('aria-describedby', text.id);
  client.append(text);
  const buttons = layout.buttons.map(([caption, bl, bt, bw, bh, amp], index) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'zv-button zv-dialog-button';
    Object.assign(b.style, {left: bl + 'px', top: bt + 'px', width: bw + 'px', height: bh + 'px', font: messageFont});
    if (amp >= 0 && amp < caption.length) {
      const u = document.createElement('u');
      u.textContent = caption[amp];
      b.append(caption.slice(0, amp), u, caption.slice(amp + 1));
      b.setAttribute('aria-keyshortcuts', 'Alt+' + caption[amp].toUpperCase());
    } else {
      b.textContent = caption;
    }
    b.addEventListener('click', () => post(PageEvent.DialogButton, 0, {button: index}));
    client.append(b);
    return b;
  });
  el.append(bar, client);
  // Esc is one of the dialog's keys (it answers as the dialog says), not the browser's cancel.
  el.addEventListener('cancel', (e) => e.preventDefault());
  fitDialog(el, buttons);
  document.body.append(el);
  el.showModal();
  dialog = {el, buttons};
}
function dialogFocus(index, defaultIndex) {
  if (!dialog) return;
  dialog.buttons.forEach((b, i) => b.classList.toggle('zv-default', i === defaultIndex));
  if (dialog.buttons[index]) dialog.buttons[index].focus({preventScroll: true});
}
function dialogFocused() { return dialog ? dialog.buttons.indexOf(document.activeElement) : -1; }
function closeDialog() {
  if (!dialog) return;
  dialog.el.close();
  dialog.el.remove();
  dialog = null;
}
function dialogKey(e) {
  const key = keyOf(e);
  if (e.ctrlKey || e.metaKey || !key.key) {
    if (e.key === 'Escape' || keyName(e) === 'Tab') e.preventDefault();
    return;
  }
  e.preventDefault();
  post(PageEvent.KeyPress, 0, {...key, focusedButton: dialogFocused()});
}
// A text's lines, each also broken at spaces to `width` when it is not 0.
function wrapLines(textLines, width) {
  if (!width) return textLines;
  const out = [];
  for (const textLine of textLines) {
    let current = '';
    for (const word of textLine.split(/(?<= )/)) {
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
function messageTextSize(textLines, width) {
  const shown = wrapLines(textLines, width);
  const w = Math.max(0, ...shown.map((l) => textWidth(messageFont, l)));
  return [w, shown.length * messageLine()];
}
function messageButtonSize(caption) {
  return [textWidth(messageFont, caption) + 16, messageLine() + 10];
}
