"""The page's tap targets in each state a player meets, and how far a tap or a click reaches each."""

# The tap targets that `groups` ([name, selector] each) select and the page shows, each as [its
# name, the side of the largest square of CSS pixels of the viewport where a tap (at any pixel's
# middle) reaches it and no other target, whether all of what it draws (but the 2 pixels of its
# edge, where a tile shares its border with the next one) reaches it too, its rectangle]: every
# pixel's middle near a target hit-tested once.
TAP_REACH = """
const [groups] = arguments;
const targets = [];
for (const [name, selector] of groups)
  document.querySelectorAll(selector).forEach((e, i) => {
    const r = e.getBoundingClientRect();
    if (r.width > 0 && r.height > 0 && e.checkVisibility()) targets.push({name: name + ' ' + (i + 1), e, r});
  });
const index = new Map(targets.map((t, i) => [t.e, i]));
const w = document.documentElement.clientWidth, h = window.innerHeight;
// Only the pixels within 50 of a target: no target reaches farther than a finger's width.
const near = (f, g, edge) => Math.max(0, Math.min(edge, Math.floor(f(...targets.map((t) => g(t.r))))));
const [x0, y0] = [near(Math.min, (r) => r.left - 50, w), near(Math.min, (r) => r.top - 50, h)];
const [x1, y1] = [near(Math.max, (r) => r.right + 50, w), near(Math.max, (r) => r.bottom + 50, h)];
const owner = new Int16Array(w * h).fill(-1);
for (let y = y0; y < y1; y++)
  for (let x = x0; x < x1; x++)
    for (let e = document.elementFromPoint(x + 0.5, y + 0.5); e; e = e.parentElement)
      if (index.has(e)) {
        owner[y * w + x] = index.get(e);
        break;
      }
const square = new Int16Array(w * h), best = targets.map(() => 0);
for (let y = 0; y < h; y++)
  for (let x = 0; x < w; x++) {
    const t = owner[y * w + x], at = y * w + x;
    if (t < 0) continue;
    square[at] = x && y && owner[at - w] === t && owner[at - 1] === t && owner[at - w - 1] === t
      ? 1 + Math.min(square[at - w], square[at - 1], square[at - w - 1]) : 1;
    best[t] = Math.max(best[t], square[at]);
  }
return targets.map((t, i) => {
  let own = true;
  for (let y = Math.max(0, Math.ceil(t.r.top + 2)); y < Math.min(h, Math.floor(t.r.bottom - 2)); y++)
    for (let x = Math.max(0, Math.ceil(t.r.left + 2)); x < Math.min(w, Math.floor(t.r.right - 2)); x++)
      if (owner[y * w + x] !== i) own = false;
  return [t.name, best[i], own, [t.r.left, t.r.top, t.r.width, t.r.height].map(Math.round)];
});
"""
# The tap targets of each state of the page, as [name, selector, the least side of a square of its own].
TARGETS = {
    'the board': (('tile', '.zv-client > button.zv-button', 44), ('frame box', '.zv-window .zv-box', 24),
                  ('menu bar entry', '.zv-menubar > .zv-menuitem', 24)),
    'the open menu': (('frame box', '.zv-window .zv-box', 24), ('menu bar entry', '.zv-menubar > .zv-menuitem', 24),
                      ('menu item', '.zv-menu > .zv-menuitem', 24)),
    'the win dialog': (('dialog button', 'dialog .zv-dialog-button', 44), ('dialog close box', 'dialog .zv-box', 24)),
}
