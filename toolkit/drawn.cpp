// The drawn controls, TDrawnBackend's half of TBackend: every form's children composed on its
// surface, the push button's face, the tool bar strip, the menu bar with its keys and mouse, and
// the message dialog, above a back end's surface, canvas, text and loop.
#include "toolkit/drawn.h"

#include <algorithm>

#include "runtime/arithmetic.h"

namespace {

// A canvas whose origin lies at (dx, dy) of another's.
class TOffsetCanvas : public TDrawnCanvas {
 public:
  TOffsetCanvas(TDrawnCanvas& canvas, int dx, int dy) : canvas_(canvas), dx_(dx), dy_(dy) {}
  void FillRect(const TRect& rect, TColor color) override { canvas_.FillRect(rect.Moved(dx_, dy_), color); }
  void DrawLine(int x1, int y1, int x2, int y2, TColor color) override {
    canvas_.DrawLine(x1 + dx_, y1 + dy_, x2 + dx_, y2 + dy_, color);
  }
  void DrawBitmap(int x, int y, const TRgbImage& bitmap) override { canvas_.DrawBitmap(x + dx_, y + dy_, bitmap); }
  void SetClipRect(const TRect& rect) override { canvas_.SetClipRect(rect.Moved(dx_, dy_)); }
  void ResetClip() override { canvas_.ResetClip(); }
  void DrawText(int x, int y, const String& text, const TFont& font, TColor color) override {
    canvas_.DrawText(x + dx_, y + dy_, text, font, color);
  }

 private:
  TDrawnCanvas& canvas_;
  int dx_, dy_;
};

bool Inside(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// A one-pixel frame just inside `r`.
void Frame(TCanvas& canvas, const TRect& r, TColor topLeft, TColor bottomRight) {
  canvas.FillRect({r.Left, r.Top, r.Right, r.Top + 1}, topLeft);
  canvas.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom}, topLeft);
  canvas.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, bottomRight);
  canvas.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom}, bottomRight);
}

// A caption's text at (x, y), its access key's letter underlined along the line's last row.
void DrawCaption(TDrawnCanvas& canvas, const TDrawnBackend& backend, int x, int y, const TCaption& caption,
                 const TFont& font, TColor color) {
  canvas.DrawText(x, y, caption.Text, font, color);
  if (caption.AccessKey < 0 || caption.AccessKey >= static_cast<int>(caption.Text.size())) return;
  const auto key = static_cast<std::size_t>(caption.AccessKey);
  const int left = x + backend.TextWidth(font, caption.Text.substr(0, key));
  const int width = backend.TextWidth(font, caption.Text.substr(key, 1));
  const int bottom = y + backend.LineHeight(font) - 1;
  canvas.FillRect({left, bottom, left + width, bottom + 1}, color);
}

// The highlighted entry of an open menu.
constexpr TColor kSelection = 0x00800000;  // navy, 0x00BBGGRR
}  // namespace

void DrawButtonFace(TDrawnCanvas& canvas, const TDrawnBackend& backend, TSize size, const TCaption& caption,
                    const TFont& font, bool isDefault, bool focused, bool pressed) {
  const int w = size.Width, h = size.Height;
  canvas.FillRect({0, 0, w, h}, clBtnFace);
  const int edge = isDefault ? 1 : 0;
  if (isDefault) Frame(canvas, {0, 0, w, h}, clWindowText, clWindowText);
  const TRect inner{edge, edge, w - edge, h - edge};
  if (pressed) Frame(canvas, inner, clBtnShadow, clBtnShadow);
  else Frame(canvas, inner, clBtnHighlight, clBtnShadow);
  const int shift = pressed ? 1 : 0;
  const int x = (w - backend.TextWidth(font, caption.Text)) / 2 + shift;
  const int y = (h - backend.LineHeight(font)) / 2 + shift;
  DrawCaption(canvas, backend, x, y, caption, font, font.Color());
  if (!focused) return;
  // The focus mark three pixels inside the edges.
  DrawFocusMark(canvas, {edge + 3, edge + 3, w - edge - 3, h - edge - 3});
}

void DrawFocusMark(TCanvas& canvas, const TRect& mark) {
  if (mark.Empty()) return;
  for (int px = mark.Left; px < mark.Right; px += 2) {
    canvas.FillRect({px, mark.Top, px + 1, mark.Top + 1}, clWindowText);
    canvas.FillRect({px, mark.Bottom - 1, px + 1, mark.Bottom}, clWindowText);
  }
  for (int py = mark.Top; py < mark.Bottom; py += 2) {
    canvas.FillRect({mark.Left, py, mark.Left + 1, py + 1}, clWindowText);
    canvas.FillRect({mark.Right - 1, py, mark.Right, py + 1}, clWindowText);
  }
}

std::vector<String> WrapText(const TDrawnBackend& backend, const TFont& font, const std::vector<String>& lines, int width) {
  std::vector<String> out;
  for (const String& line : lines) {
    String rest = line;
    while (width > 0 && rest.size() > 1 && backend.TextWidth(font, rest) > width) {
      std::size_t fits = 1;  // at least one character a line
      while (fits < rest.size() && backend.TextWidth(font, rest.substr(0, fits + 1)) <= width) ++fits;
      const std::size_t space = rest.rfind(' ', fits);
      const bool atWord = space != String::npos && space > 0 && space <= fits;
      out.push_back(rest.substr(0, atWord ? space : fits));
      rest = rest.substr(atWord ? space + 1 : fits);
    }
    out.push_back(rest);
  }
  return out;
}

// ---- the windows ---------------------------------------------------------------------------

TDrawnWindow::~TDrawnWindow() {
  if (TDrawnForm* form = Form(); form && form != this) {
    if (form->focus == this) form->focus = nullptr;
    if (form->pressed == this) form->pressed = nullptr;
  }
  if (parent) {
    if (visible) parent->Damage(bounds);
    std::erase(parent->children, this);
  }
  for (TDrawnWindow* child : children) child->parent = nullptr;
}

TDrawnForm* TDrawnWindow::Form() {
  TDrawnWindow* top = this;
  while (top->parent) top = top->parent;
  return dynamic_cast<TDrawnForm*>(top);
}

bool TDrawnWindow::Showing() const {
  for (const TDrawnWindow* w = this; w; w = w->parent)
    if (!w->visible) return false;
  return true;
}

int TDrawnWindow::FormLeft() const { return parent ? parent->FormLeft() + bounds.Left : 0; }
int TDrawnWindow::FormTop() const { return parent ? parent->FormTop() + bounds.Top : 0; }

void TDrawnWindow::Damage(const TRect& rect) {
  TDrawnForm* form = Form();
  if (!form || !Showing()) return;
  const TRect own = rect.Intersected({0, 0, bounds.Width(), bounds.Height()});
  form->DamageSurface(own.Moved(FormLeft(), FormTop() + form->ClientTop()));
}

void TDrawnWindow::SetVisible(bool v) {
  if (v == visible) return;
  if (!v) Damage({0, 0, bounds.Width(), bounds.Height()});  // what it leaves bare is its parent's
  visible = v;
  if (v) Damage({0, 0, bounds.Width(), bounds.Height()});
}

void TDrawnWindow::SetFont(const TFont& f) {
  font.Assign(f);
  Damage({0, 0, bounds.Width(), bounds.Height()});
}

void TDrawnWindow::SetFocus(TFocusReason) {
  if (TDrawnForm* form = Form()) form->MoveFocus(this);
}

bool TDrawnWindow::HasFocus() const {
  TDrawnForm* form = const_cast<TDrawnWindow*>(this)->Form();
  return form && form->focus == this;
}

void TDrawnWindow::Invalidate(const TRect& rect) {
  invalidated.push_back(rect);
  Damage(rect);
}

void TDrawnControl::SetParent(TWindowPeer* p) {
  if (parent) {
    if (TDrawnForm* form = Form()) {
      if (form->focus == this) form->MoveFocus(nullptr);
      if (form->pressed == this) form->pressed = nullptr;
    }
    if (visible) parent->Damage(bounds);
    std::erase(parent->children, this);
  }
  parent = dynamic_cast<TDrawnWindow*>(p);
  if (parent) {
    parent->children.push_back(this);
    if (visible) parent->Damage(bounds);
  }
}

void TDrawnControl::SetBounds(const TRect& b) {
  if (parent && visible) parent->Damage(bounds);
  bounds = b;
  if (parent && visible) parent->Damage(bounds);
}

void TDrawnButton::SetText(const TCaption& c) {
  caption = c;
  Damage({0, 0, bounds.Width(), bounds.Height()});
}

void TDrawnButton::SetDefault(bool d) {
  isDefault = d;
  Damage({0, 0, bounds.Width(), bounds.Height()});
}

void TDrawnButton::Draw(TDrawnCanvas& canvas) {
  DrawButtonFace(canvas, backend, {bounds.Width(), bounds.Height()}, caption, font, isDefault, HasFocus(), pressed);
}

// The arrows stop on the strip: focused, it shows the mark three pixels inside its edges.
void TDrawnStrip::Draw(TDrawnCanvas& canvas) {
  events.Paint(canvas);
  if (HasFocus()) DrawFocusMark(canvas, {3, 3, bounds.Width() - 3, bounds.Height() - 3});
}

// ---- the menus -----------------------------------------------------------------------------

TDrawnMenuItem::~TDrawnMenuItem() {
  TDrawnForm* form = Form();
  if (parent) std::erase(parent->items, this);
  if (bar) std::erase(bar->items, this);
  for (TDrawnMenuItem* item : items) item->parent = nullptr;
  if (form) form->MenuChanged();
}

TDrawnForm* TDrawnMenuItem::Form() const {
  const TDrawnMenuItem* top = this;
  while (top->parent) top = top->parent;
  return top->bar ? top->bar->form : nullptr;
}

void TDrawnMenuItem::SetCaption(const TCaption& c) {
  caption = c;
  if (TDrawnForm* form = Form()) form->MenuChanged();
}

void TDrawnMenuItem::Add(TMenuItemPeer* item) {
  auto* drawn = dynamic_cast<TDrawnMenuItem*>(item);
  items.push_back(drawn);
  drawn->parent = this;
  if (TDrawnForm* form = Form()) form->MenuChanged();
}

namespace {
// Where `item` stands in `items` (its size if it is not there).
int IndexOf(const std::vector<TDrawnMenuItem*>& items, const TDrawnMenuItem* item) {
  return static_cast<int>(std::find(items.begin(), items.end(), item) - items.begin());
}
}  // namespace

// (An entry of a submenu inside a menu has no place: the drawn menus go one level deep.)
TRect TDrawnMenuItem::Bounds() const {
  const TDrawnForm* form = Form();
  if (!form) return {0, 0, 0, 0};
  if (bar) return form->BarEntry(IndexOf(bar->items, this)).Moved(0, -form->ClientTop());
  if (!parent || !parent->bar) return {0, 0, 0, 0};
  return form->MenuEntry(IndexOf(parent->bar->items, parent), IndexOf(parent->items, this)).Moved(0, -form->ClientTop());
}

bool TDrawnMenuItem::Open() const {
  const TDrawnForm* form = Form();
  return form && bar && form->menuMode == TDrawnForm::MenuMode::Open &&
         form->menuIndex < static_cast<int>(bar->items.size()) && bar->items[static_cast<std::size_t>(form->menuIndex)] == this;
}

TDrawnMenuBar::~TDrawnMenuBar() {
  for (TDrawnMenuItem* item : items) item->bar = nullptr;
  if (form) {
    form->menu = nullptr;
    form->MenuChanged();
  }
}

void TDrawnMenuBar::Add(TMenuItemPeer* item) {
  auto* drawn = dynamic_cast<TDrawnMenuItem*>(item);
  items.push_back(drawn);
  drawn->bar = this;
  if (form) form->MenuChanged();
}

// ---- the form --------------------------------------------------------------------------------

TDrawnForm::TDrawnForm(TDrawnBackend& b, TFormEvents& e) : TDrawnWindow(b), events(e), surface(b.CreateSurface(*this, nullptr)) {}

TDrawnForm::~TDrawnForm() {
  if (menu) menu->form = nullptr;
  // The controls' windows go before the form's (the toolkit destroys them first); none is left to reach.
}

void TDrawnForm::SetVisible(bool v) {
  if (v == visible) return;
  visible = v;
  if (!v) {
    shownReported_ = false;
    SetMenuMode(MenuMode::None, 0, -1);
  } else {
    closed = false;
    dirty_ = {0, 0, bounds.Width(), bounds.Height() + ClientTop()};
  }
  surface->SetVisible(v);
}

void TDrawnForm::SetText(const String& t) { surface->SetTitle(t); }
void TDrawnForm::SetFrame(const TFrame& f) { surface->SetFrame(f); }
void TDrawnForm::SetFramePosition(int left, int top) { surface->SetPosition(left, top); }
void TDrawnForm::SetIcon(TIconDrawing icon) { surface->SetIcon(icon); }
void TDrawnForm::CreateTaskBarEntry(const String& name) { surface->CreateTaskBarEntry(name); }
bool TDrawnForm::Active() const { return surface->Active(); }

void TDrawnForm::SetClientSize(int w, int h) {
  bounds = {0, 0, w, h};
  Resize();
}

void TDrawnForm::Resize() {
  surface->SetSize({bounds.Width(), bounds.Height() + ClientTop()}, ClientTop());
  DamageSurface({0, 0, bounds.Width(), bounds.Height() + ClientTop()});
}

void TDrawnForm::SetMenu(TMenuBarPeer* m) {
  if (menu) menu->form = nullptr;
  menu = dynamic_cast<TDrawnMenuBar*>(m);
  if (menu) menu->form = this;
  SetMenuMode(MenuMode::None, 0, -1);
  Resize();
}

void TDrawnForm::MenuChanged() {
  if (menuMode != MenuMode::None) SetMenuMode(MenuMode::None, 0, -1);
  Resize();
}

void TDrawnForm::Close() {
  if (closed) return;
  closed = true;
  SetVisible(false);
  events.Closed();
}

void TDrawnForm::MoveFocus(TDrawnWindow* to) {
  if (to == focus) return;
  TDrawnWindow* from = focus;
  focus = to;
  if (from) from->Damage({0, 0, from->bounds.Width(), from->bounds.Height()});  // its focus mark goes
  if (to) to->Damage({0, 0, to->bounds.Width(), to->bounds.Height()});
  if (auto* button = dynamic_cast<TDrawnButton*>(from)) button->events.FocusChanged(false);
  if (auto* button = dynamic_cast<TDrawnButton*>(to); button && focus == to) button->events.FocusChanged(true);
}

void TDrawnForm::DamageSurface(const TRect& rect) {
  if (rect.Empty() || !visible) return;
  dirty_ = dirty_.United(rect);
  surface->Invalidate(rect);
}

void TDrawnForm::Block(bool blocked) {
  blocked_ += blocked ? 1 : -1;
  if (blocked) {
    SetMenuMode(MenuMode::None, 0, -1);
    if (pressed) pressed->pressed = false, pressed->Damage({0, 0, pressed->bounds.Width(), pressed->bounds.Height()});
    pressed = nullptr;
  }
}

// The composition: within what is to be painted, the menu bar, the form's face and pictures, each
// control that shows over it in its order, and the open menu over everything.
void TDrawnForm::Paint(TDrawnCanvas& canvas, const TRect& area) {
  ReportShown();
  const int top = ClientTop();
  const TRect whole{0, 0, bounds.Width(), bounds.Height() + top};
  const TRect r = dirty_.United(area).Intersected(whole);
  dirty_ = {};
  if (r.Empty()) return;
  canvas.SetClipRect(r);
  TOffsetCanvas client(canvas, 0, top);
  client.SetClipRect({0, 0, bounds.Width(), bounds.Height()});
  events.Paint(client);
  const auto paintChildren = [&](const auto& self, TDrawnWindow& window, TDrawnCanvas& on) -> void {
    for (TDrawnWindow* child : window.children) {
      if (!child->visible) continue;
      on.SetClipRect(child->bounds);
      TOffsetCanvas inner(on, child->bounds.Left, child->bounds.Top);
      child->Draw(inner);
      self(self, *child, inner);
      on.ResetClip();
    }
  };
  paintChildren(paintChildren, *this, client);
  client.ResetClip();
  DrawMenu(canvas);
  canvas.ResetClip();
}

// Shown comes before the first Paint and before Activated, whatever order the window system has.
void TDrawnForm::ReportShown() {
  if (shownReported_ || !visible) return;
  shownReported_ = true;
  events.Shown(false);
}

void TDrawnForm::Shown(bool minimised) {
  if (!visible) return;
  if (minimised) return events.Shown(true);
  if (shownReported_) return events.Shown(false);  // a restore
  ReportShown();
}

void TDrawnForm::Activated(bool active) {
  if (active) ReportShown();
  else {
    SetMenuMode(MenuMode::None, 0, -1);
    if (pressed) pressed->pressed = false, pressed->Damage({0, 0, pressed->bounds.Width(), pressed->bounds.Height()});
    pressed = nullptr;
  }
  events.Activated(active);
}

void TDrawnForm::KeyPressed(const TKeyPress& key) {
  if (blocked_ || !visible) return;
  if (menuMode != MenuMode::None) return MenuKey(key);
  const bool plain = !key.Alt && !key.Control && !key.Shift;
  if (menu && !menu->items.empty() && ((key.Key == TKey::F10 && plain) || key.Key == TKey::MenuKey))
    return SetMenuMode(MenuMode::Bar, 0, -1);
  if (menu && key.Alt && !key.Control && key.Key == TKey::Letter) {
    for (std::size_t i = 0; i < menu->items.size(); ++i)
      if (menu->items[i]->caption.Key() == key.Letter) return SetMenuMode(MenuMode::Open, static_cast<int>(i), 0);
    return;
  }
  static_cast<void>(events.KeyPressed(key));  // a key the rules leave does nothing on drawn controls
}

// The menu's keys, while it has the keyboard: the arrows go along the bar and down the open menu,
// Enter opens or chooses, a letter its entry, Esc goes back a step, F10 or Alt leaves it.
void TDrawnForm::MenuKey(const TKeyPress& key) {
  const int count = static_cast<int>(menu ? menu->items.size() : 0);
  if (!count) return SetMenuMode(MenuMode::None, 0, -1);
  const auto& entries = menu->items[static_cast<std::size_t>(menuIndex)]->items;
  const int n = static_cast<int>(entries.size());
  const bool open = menuMode == MenuMode::Open;
  switch (key.Key) {
    case TKey::Escape:
      return SetMenuMode(open ? MenuMode::Bar : MenuMode::None, menuIndex, -1);
    case TKey::F10:
    case TKey::MenuKey:
      return SetMenuMode(MenuMode::None, 0, -1);
    case TKey::Left:
    case TKey::Right:
      return SetMenuMode(menuMode, StepInRing(menuIndex, key.Key == TKey::Right ? 1 : -1, count), open ? 0 : -1);
    case TKey::Down:
    case TKey::Up:
      if (!open) return SetMenuMode(MenuMode::Open, menuIndex, 0);
      if (n) SetMenuMode(MenuMode::Open, menuIndex, StepInRing(menuEntry < 0 ? (key.Key == TKey::Down ? n - 1 : 0) : menuEntry, key.Key == TKey::Down ? 1 : -1, n));
      return;
    case TKey::Return:
      if (!open) return SetMenuMode(MenuMode::Open, menuIndex, 0);
      if (menuEntry >= 0 && menuEntry < n) Choose(entries[static_cast<std::size_t>(menuEntry)]);
      return;
    case TKey::Letter:
      if (key.Control) return;
      if (!open) {
        for (int i = 0; i < count; ++i)
          if (menu->items[static_cast<std::size_t>(i)]->caption.Key() == key.Letter) return SetMenuMode(MenuMode::Open, i, 0);
        return;
      }
      for (TDrawnMenuItem* entry : entries)
        if (entry->caption.Key() == key.Letter) return Choose(entry);
      return;
    default:
      return;
  }
}

void TDrawnForm::SetMenuMode(MenuMode mode, int index, int entry) {
  if (mode == menuMode && index == menuIndex && entry == menuEntry) return;
  if (menuMode == MenuMode::Open && menu && menuIndex < static_cast<int>(menu->items.size())) DamageSurface(MenuBox(menuIndex));
  if (menuMode != MenuMode::None) DamageSurface({0, 0, bounds.Width(), ClientTop()});
  menuMode = menu ? mode : MenuMode::None;
  menuIndex = index;
  menuEntry = entry;
  menuPressed_ = -1;
  if (menuMode != MenuMode::None) DamageSurface({0, 0, bounds.Width(), ClientTop()});
  if (menuMode == MenuMode::Open) DamageSurface(MenuBox(menuIndex));
}

void TDrawnForm::Choose(TDrawnMenuItem* item) {
  SetMenuMode(MenuMode::None, 0, -1);
  if (item->items.empty()) item->events.Chosen();
}

void TDrawnForm::Mouse(int x, int y, bool down) {
  if (blocked_ || !visible) return;
  if (menuMode == MenuMode::Open) {
    const auto& entries = menu->items[static_cast<std::size_t>(menuIndex)]->items;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
      if (Inside(MenuEntry(menuIndex, i), x, y)) {
        if (down) menuPressed_ = i, menuEntry = i, DamageSurface(MenuBox(menuIndex));
        else if (menuPressed_ == i) Choose(entries[static_cast<std::size_t>(i)]);
        return;
      }
  }
  if (menuMode != MenuMode::None && !down) return;
  if (const int entry = BarEntryAt(x, y); entry >= 0) {
    if (!down) return;
    if (menuMode == MenuMode::Open && entry == menuIndex) return SetMenuMode(MenuMode::None, 0, -1);
    return SetMenuMode(MenuMode::Open, entry, -1);
  }
  if (menuMode != MenuMode::None) return SetMenuMode(MenuMode::None, 0, -1);  // a press elsewhere leaves it
  const int cx = x, cy = y - ClientTop();
  if (!down) {
    TDrawnButton* button = pressed;
    pressed = nullptr;
    if (!button) return;
    button->pressed = false;
    button->Damage({0, 0, button->bounds.Width(), button->bounds.Height()});
    if (button->Showing() && Inside({button->FormLeft(), button->FormTop(), button->FormLeft() + button->bounds.Width(),
                                     button->FormTop() + button->bounds.Height()}, cx, cy))
      button->events.Clicked();
    return;
  }
  // A press gives the focus to the topmost control under it (a button, the strip); the release
  // on the same button presses it.
  TDrawnWindow* at = nullptr;
  for (TDrawnWindow* window = this; window;) {
    TDrawnWindow* next = nullptr;
    for (auto it = window->children.rbegin(); it != window->children.rend(); ++it) {
      const TRect b = (*it)->bounds.Moved(window->FormLeft(), window->FormTop());
      if ((*it)->visible && Inside(b, cx, cy)) {
        next = *it;
        break;
      }
    }
    if (next) at = next;
    window = next;
  }
  if (!at) return;
  MoveFocus(at);
  if (auto* button = dynamic_cast<TDrawnButton*>(at); button && focus == button) {
    pressed = button;
    button->pressed = true;
    button->Damage({0, 0, button->bounds.Width(), button->bounds.Height()});
  }
}

// The bar: the message font's line and 7 pixels, each entry its caption and 6 pixels on either
// side; its menu below it, each entry the line and 9 pixels, in a raised frame of two.
int TDrawnForm::ClientTop() const {
  return menu && !menu->items.empty() ? backend.LineHeight(backend.MessageFont()) + 7 : 0;
}

TRect TDrawnForm::BarEntry(int index) const {
  const TFont font = backend.MessageFont();
  int left = 0;
  for (int i = 0; i < index; ++i) left += backend.TextWidth(font, menu->items[static_cast<std::size_t>(i)]->caption.Text) + 12;
  return {left, 0, left + backend.TextWidth(font, menu->items[static_cast<std::size_t>(index)]->caption.Text) + 12, ClientTop()};
}

TRect TDrawnForm::MenuBox(int index) const {
  const TFont font = backend.MessageFont();
  const auto& entries = menu->items[static_cast<std::size_t>(index)]->items;
  int width = MulDivRound(100, backend.ControlPixelsPerInch(), 96);
  for (const TDrawnMenuItem* entry : entries) width = std::max(width, backend.TextWidth(font, entry->caption.Text) + 40);
  const int left = BarEntry(index).Left, top = ClientTop();
  return {left, top, left + width, top + 4 + static_cast<int>(entries.size()) * (backend.LineHeight(font) + 9)};
}

TRect TDrawnForm::MenuEntry(int index, int entry) const {
  const TRect box = MenuBox(index);
  const int h = backend.LineHeight(backend.MessageFont()) + 9;
  return {box.Left + 2, box.Top + 2 + entry * h, box.Right - 2, box.Top + 2 + (entry + 1) * h};
}

int TDrawnForm::BarEntryAt(int x, int y) const {
  if (!menu) return -1;
  for (int i = 0; i < static_cast<int>(menu->items.size()); ++i)
    if (Inside(BarEntry(i), x, y)) return i;
  return -1;
}

void TDrawnForm::DrawMenu(TDrawnCanvas& canvas) const {
  const int top = ClientTop();
  if (!top) return;
  const TFont font = backend.MessageFont();
  const int line = backend.LineHeight(font);
  canvas.FillRect({0, 0, bounds.Width(), top}, clBtnFace);
  for (int i = 0; i < static_cast<int>(menu->items.size()); ++i) {
    const TRect e = BarEntry(i);
    if (menuMode != MenuMode::None && i == menuIndex)
      Frame(canvas, e, menuMode == MenuMode::Open ? clBtnShadow : clBtnHighlight, menuMode == MenuMode::Open ? clBtnHighlight : clBtnShadow);
    DrawCaption(canvas, backend, e.Left + 6, (top - line) / 2, menu->items[static_cast<std::size_t>(i)]->caption, font, clWindowText);
  }
  if (menuMode != MenuMode::Open) return;
  const TRect box = MenuBox(menuIndex);
  canvas.FillRect(box, clBtnFace);
  Frame(canvas, box, clBtnHighlight, clWindowText);
  Frame(canvas, {box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1}, clBtnFace, clBtnShadow);
  const auto& entries = menu->items[static_cast<std::size_t>(menuIndex)]->items;
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const TRect e = MenuEntry(menuIndex, i);
    const bool lit = i == menuEntry;
    if (lit) canvas.FillRect(e, kSelection);
    DrawCaption(canvas, backend, e.Left + 18, e.Top + (e.Height() - line) / 2, entries[static_cast<std::size_t>(i)]->caption,
                font, lit ? clBtnHighlight : clWindowText);
  }
}

// ---- the dialog ------------------------------------------------------------------------------

namespace {

// The message dialog on a surface of its own, modal over its owner.
class TDrawnDialog : private TSurfaceEvents {
 public:
  TDrawnDialog(TDrawnBackend& backend, const TDialogLayout& layout, const TDialogEvents& events)
      : backend_(backend), layout_(layout), events_(events), font_(backend.MessageFont()) {}

  TModalResult Run(TDrawnForm* owner) {
    surface_ = backend_.CreateSurface(*this, owner ? owner->surface.get() : nullptr);
    surface_->SetTitle(layout_.Title);
    surface_->SetFrame({false, true, false, false});
    surface_->SetSize(layout_.Client, 0);
    const TSize screen = backend_.ScreenSize();
    surface_->SetPosition(std::max(0, (screen.Width - layout_.Client.Width) / 2), std::max(0, (screen.Height - layout_.Client.Height) / 2));
    Focus(layout_.Buttons.empty() ? -1 : 0);
    if (owner) owner->Block(true);
    surface_->SetVisible(true);
    backend_.Loop([this] { return answer_ != mrNone; });
    surface_->SetVisible(false);
    surface_.reset();
    if (owner) owner->Block(false);
    return answer_ == mrNone ? mrCancel : answer_;
  }

 private:
  void Focus(int index) {
    focused_ = index;
    isDefault_ = events_.DefaultButton(index);
    LastDialog().Focused = focused_;
    LastDialog().Default = isDefault_;
    if (surface_) surface_->Invalidate({0, 0, layout_.Client.Width, layout_.Client.Height});
  }
  void Paint(TDrawnCanvas& canvas, const TRect&) override {
    canvas.FillRect({0, 0, layout_.Client.Width, layout_.Client.Height}, clBtnFace);
    const int line = backend_.LineHeight(font_);
    int y = layout_.TextBounds.Top;
    for (const String& text : WrapText(backend_, font_, layout_.Lines, layout_.WrapWidth)) {
      canvas.DrawText(layout_.TextBounds.Left, y, text, font_, clWindowText);
      y += line;
    }
    for (int i = 0; i < static_cast<int>(layout_.Buttons.size()); ++i) {
      const TDialogLayout::Button& b = layout_.Buttons[static_cast<std::size_t>(i)];
      canvas.SetClipRect(b.Bounds);
      TOffsetCanvas on(canvas, b.Bounds.Left, b.Bounds.Top);
      DrawButtonFace(on, backend_, {b.Bounds.Width(), b.Bounds.Height()}, b.Caption, font_, i == isDefault_, i == focused_, i == pressed_);
      canvas.ResetClip();
    }
  }
  void Shown(bool) override {}
  void Activated(bool) override {}
  void KeyPressed(const TKeyPress& key) override {
    const TDialogAction action = events_.KeyPressed(key, focused_);
    if (action.What == TDialogAction::Answer) answer_ = static_cast<TModalResult>(action.Value);
    else if (action.What == TDialogAction::Focus) Focus(action.Value);
  }
  void Mouse(int x, int y, bool down) override {
    int at = -1;
    for (int i = 0; i < static_cast<int>(layout_.Buttons.size()); ++i)
      if (Inside(layout_.Buttons[static_cast<std::size_t>(i)].Bounds, x, y)) at = i;
    if (down) {
      pressed_ = at;
      if (at >= 0) Focus(at);
      return;
    }
    const int was = pressed_;
    pressed_ = -1;
    surface_->Invalidate({0, 0, layout_.Client.Width, layout_.Client.Height});
    if (was >= 0 && was == at) answer_ = layout_.Buttons[static_cast<std::size_t>(at)].Result;
  }
  void CloseAsked() override { answer_ = mrCancel; }

  TDrawnBackend& backend_;
  const TDialogLayout& layout_;
  const TDialogEvents& events_;
  TFont font_;
  std::unique_ptr<TSurface> surface_;
  int focused_ = -1, isDefault_ = -1, pressed_ = -1;
  TModalResult answer_ = mrNone;
};

}  // namespace

// ---- the back end's half ---------------------------------------------------------------------

TFont TDrawnBackend::MessageFont() const {
  TFont font;
  font.SetHeight(-MulDivRound(11, ControlPixelsPerInch(), 96));
  return font;
}

bool TDrawnBackend::DecodePicture(std::span<const unsigned char> jpeg, TRgbImage& image, std::string& error) const {
  return DecodeJpegPicture(jpeg, image, error);
}

void TDrawnBackend::Run() {
  quit_ = false;
  Loop([this] { return quit_; });
}

void TDrawnBackend::Quit() { quit_ = true; }

TSize TDrawnBackend::MessageTextSize(const std::vector<String>& lines, int wrapWidth) const {
  const TFont font = MessageFont();
  const std::vector<String> wrapped = WrapText(*this, font, lines, wrapWidth);
  int widest = 0;
  for (const String& line : wrapped) widest = std::max(widest, TextWidth(font, line));
  return {widest, static_cast<int>(wrapped.size()) * LineHeight(font)};
}

// The caption and 12 pixels (at 96 pixels per inch) on either side; 21 pixels high for a 13-pixel line.
TSize TDrawnBackend::MessageButtonSize(const TCaption& caption) const {
  const TFont font = MessageFont();
  return {TextWidth(font, caption.Text) + 2 * MulDivRound(12, ControlPixelsPerInch(), 96), MulDivRound(LineHeight(font), 21, 13)};
}

std::unique_ptr<TFormPeer> TDrawnBackend::CreateForm(TFormEvents& form) { return std::make_unique<TDrawnForm>(*this, form); }
std::unique_ptr<TButtonPeer> TDrawnBackend::CreateButton(TButtonEvents& button) {
  return std::make_unique<TDrawnButton>(*this, button);
}
std::unique_ptr<TToolBarPeer> TDrawnBackend::CreateToolBar(TPaintEvents& toolBar) {
  return std::make_unique<TDrawnStrip>(*this, toolBar);
}
std::unique_ptr<TMenuItemPeer> TDrawnBackend::CreateMenuItem(TMenuItemEvents& item) {
  return std::make_unique<TDrawnMenuItem>(item);
}
std::unique_ptr<TMenuBarPeer> TDrawnBackend::CreateMenuBar() { return std::make_unique<TDrawnMenuBar>(); }

TDialogRecord& LastDialog() {
  static TDialogRecord record;
  return record;
}

TModalResult TDrawnBackend::ShowMessageDialog(const TDialogLayout& layout, const TDialogEvents& events, TFormPeer* owner) {
  TDialogRecord outer = LastDialog();  // a dialog opened from inside another's loop
  LastDialog() = {layout, owner, true, -1, -1};
  const TModalResult answer = TDrawnDialog(*this, layout, events).Run(dynamic_cast<TDrawnForm*>(owner));
  if (outer.Open) LastDialog() = std::move(outer);
  else LastDialog().Open = false;
  return answer;
}
