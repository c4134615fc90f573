// The headless back end's windows and screen: peers that keep what the toolkit sets, the canvas on
// each form's picture in memory, and the painting that a window system would do.
#include "backends/headless/headless_backend.h"

#include <algorithm>
#include <iostream>

#include "toolkit/controls.h"
#include "toolkit/forms.h"

namespace {

// The toolkit's canvas on a form's picture: a window's client area at `origin` inside it, drawn
// only within `clip` (the picture's coordinates) and the clip rectangles set on it.
class PictureCanvas : public TCanvas {
 public:
  PictureCanvas(TRgbImage& picture, int originX, int originY, const TRect& clip)
      : picture_(picture), x_(originX), y_(originY) {
    clips_.push_back(clip.Intersected({0, 0, picture.Width, picture.Height}));
  }
  void FillRect(const TRect& rect, TColor color) override {
    const TRect r = rect.Moved(x_, y_).Intersected(clips_.back());
    const std::uint32_t rgb = 0xFF000000u | HeadlessRgb(color);
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) Pixel(x, y) = rgb;
  }
  void DrawLine(int x1, int y1, int x2, int y2, TColor color) override {
    FillRect({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1}, color);
  }
  void DrawBitmap(int left, int top, const TRgbImage& bitmap) override {
    const TRect at = TRect{left, top, left + bitmap.Width, top + bitmap.Height}.Moved(x_, y_);
    const TRect r = at.Intersected(clips_.back());
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y - at.Top) * static_cast<std::size_t>(bitmap.Width) +
                               static_cast<std::size_t>(x - at.Left)) * 4;
        const unsigned char* p = &bitmap.Pixels[i];  // 0xFFRRGGBB, native-endian
        Pixel(x, y) = 0xFF000000u | static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
      }
  }
  void SetClipRect(const TRect& rect) override { clips_.push_back(rect.Moved(x_, y_).Intersected(clips_.back())); }
  void ResetClip() override {
    if (clips_.size() > 1) clips_.pop_back();
  }

 private:
  std::uint32_t& Pixel(int x, int y) {
    return reinterpret_cast<std::uint32_t*>(picture_.Pixels.data())[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.Width) + static_cast<std::size_t>(x)];
  }
  TRgbImage& picture_;
  int x_, y_;
  std::vector<TRect> clips_;
};

// A push button's face, as the window system draws it: raised edges, and a dark frame round the
// default button. (The caption is not drawn: there is no font; the state shows it.)
void DrawButton(TCanvas& canvas, const HeadlessButtonPeer& button) {
  const int w = button.bounds.Width(), h = button.bounds.Height();
  canvas.FillRect({0, 0, w, h}, clBtnFace);
  const int edge = button.isDefault ? 1 : 0;
  if (button.isDefault) {
    canvas.FillRect({0, 0, w, 1}, clWindowText), canvas.FillRect({0, h - 1, w, h}, clWindowText);
    canvas.FillRect({0, 0, 1, h}, clWindowText), canvas.FillRect({w - 1, 0, w, h}, clWindowText);
  }
  canvas.FillRect({edge, edge, w - edge, edge + 1}, clBtnHighlight);
  canvas.FillRect({edge, edge, edge + 1, h - edge}, clBtnHighlight);
  canvas.FillRect({edge, h - edge - 1, w - edge, h - edge}, clBtnShadow);
  canvas.FillRect({w - edge - 1, edge, w - edge, h - edge}, clBtnShadow);
}

// Paints what waits to be painted in `form`: its own face within what is dirty there, then each
// child that shows over it (a child whose window is dirty, or that lies in what was painted).
void PaintForm(HeadlessFormPeer& form) {
  if (!form.Showing() || form.picture.Pixels.empty()) return;
  const TRect area = form.dirty;
  form.dirty = {};
  if (!area.Empty()) {
    PictureCanvas canvas(form.picture, 0, 0, area);
    form.events.Paint(canvas);
  }
  for (HeadlessPeer* child : form.children) {
    const TRect own = child->dirty;
    child->dirty = {};
    if (!child->visible) continue;
    const TRect b = child->bounds;
    const TRect clip = area.Intersected(b).United(own.Moved(b.Left, b.Top));
    if (clip.Empty()) continue;
    PictureCanvas canvas(form.picture, b.Left, b.Top, clip.Intersected(b));
    if (auto* button = dynamic_cast<HeadlessButtonPeer*>(child)) DrawButton(canvas, *button);
    else if (auto* strip = dynamic_cast<HeadlessPaintPeer*>(child)) strip->events.Paint(canvas);
  }
}

}  // namespace

std::uint32_t HeadlessRgb(TColor color) {
  switch (color) {
    case clBtnFace: return 0xF0F0F0;
    case clBtnShadow: return 0xA0A0A0;
    case clBtnHighlight: return 0xFFFFFF;
    case clWindowText: return 0x000000;
    default:  // 0x00BBGGRR
      return static_cast<std::uint32_t>(((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF));
  }
}

// ---- the windows ----

HeadlessPeer::~HeadlessPeer() {
  if (HeadlessFormPeer* form = Form(); form && form != this && form->focus == this) form->focus = nullptr;
  if (parent) std::erase(parent->children, this);
  for (HeadlessPeer* child : children) child->parent = nullptr;
}

HeadlessFormPeer* HeadlessPeer::Form() {
  HeadlessPeer* top = this;
  while (top->parent) top = top->parent;
  return dynamic_cast<HeadlessFormPeer*>(top);
}

bool HeadlessPeer::Showing() const {
  for (const HeadlessPeer* p = this; p; p = p->parent)
    if (!p->visible) return false;
  return true;
}

void HeadlessPeer::Dirty(const TRect& rect) { dirty = dirty.United(rect); }

void HeadlessPeer::SetVisible(bool v) {
  if (v == visible) return;
  visible = v;
  // The window system draws a button's face itself; what a hidden window leaves bare is its parent's to paint.
  if (v && dynamic_cast<HeadlessButtonPeer*>(this)) Dirty({0, 0, bounds.Width(), bounds.Height()});
  if (!v && parent) parent->Dirty(bounds);
}

// As Qt's widgets do, a window that does not show drops what it is asked to paint: the toolkit
// asks again when it appears.
void HeadlessPeer::Invalidate(const TRect& r) {
  invalidated.push_back(r);
  if (Showing()) Dirty(r);
}

void HeadlessPeer::SetFocus(TFocusReason) {
  if (HeadlessFormPeer* form = Form()) form->MoveFocus(this);
}

bool HeadlessPeer::HasFocus() const {
  HeadlessFormPeer* form = const_cast<HeadlessPeer*>(this)->Form();
  return form && form->focus == this;
}

void HeadlessControlPeer::SetParent(TWindowPeer* p) {
  if (parent) {
    if (visible) parent->Dirty(bounds);
    std::erase(parent->children, this);
  }
  parent = dynamic_cast<HeadlessPeer*>(p);
  if (parent) parent->children.push_back(this);
}

void HeadlessControlPeer::SetBounds(const TRect& b) {
  if (parent && visible) parent->Dirty(bounds);
  bounds = b;
  if (dynamic_cast<HeadlessButtonPeer*>(this)) Dirty({0, 0, b.Width(), b.Height()});
}

void HeadlessButtonPeer::SetText(const TCaption& c) {
  text = c.Text;
  accessKey = c.AccessKey;
  Dirty({0, 0, bounds.Width(), bounds.Height()});
}

void HeadlessButtonPeer::SetDefault(bool d) {
  isDefault = d;
  Dirty({0, 0, bounds.Width(), bounds.Height()});
}

HeadlessFormPeer::HeadlessFormPeer(TFormEvents& e) : events(e) {
  picture.Layout = TPixelLayout::Xrgb32;
  Headless().forms.push_back(this);
}

HeadlessFormPeer::~HeadlessFormPeer() { std::erase(Headless().forms, this); }

void HeadlessFormPeer::SetVisible(bool v) {
  if (v == visible) return;
  visible = v;
  if (v) {
    // The window that appears is the active one; it reports Shown once the message loop runs.
    for (HeadlessFormPeer* other : Headless().forms) other->active = false;
    active = true;
    shownReported = false;
  } else {
    active = false;
  }
}

void HeadlessFormPeer::SetClientSize(int w, int h) {
  clientWidth = w, clientHeight = h;
  bounds = {0, 0, w, h};
  picture.Width = w, picture.Height = h;
  picture.Pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
}

void HeadlessFormPeer::MoveFocus(HeadlessPeer* to) {
  if (to == focus) return;
  if (auto* from = dynamic_cast<HeadlessControlPeer*>(focus); from && from->focusEvents) from->focusEvents->FocusChanged(false);
  focus = to;
  if (auto* now = dynamic_cast<HeadlessControlPeer*>(to); now && now->focusEvents) now->focusEvents->FocusChanged(true);
}

void HeadlessFormPeer::Close() {
  closed = true;
  visible = active = false;
  events.Closed();
}

// ---- the screen ----

HeadlessScreen::HeadlessScreen() : input(&std::cin), output(&std::cout) {}

HeadlessScreen& Headless() {
  static HeadlessScreen screen;
  return screen;
}
HeadlessPeer* HeadlessOf(TWindowPeer* peer) { return dynamic_cast<HeadlessPeer*>(peer); }
HeadlessFormPeer* HeadlessOf(TFormPeer* peer) { return dynamic_cast<HeadlessFormPeer*>(peer); }

HeadlessFormPeer* HeadlessScreen::ActiveForm() const {
  for (HeadlessFormPeer* form : forms)
    if (form->active && form->visible) return form;
  return nullptr;
}

TSize HeadlessScreen::MessageTextSize(const std::vector<String>& lines, int wrapWidth) {
  int count = static_cast<int>(lines.size()), widest = 0;
  for (const String& line : lines) widest = std::max(widest, static_cast<int>(line.size()) * 6);
  if (wrapWidth > 0 && widest > wrapWidth) count += widest / wrapWidth;
  return {wrapWidth > 0 ? wrapWidth : widest, count * 13};
}

void DeliverPending() {
  // The forms that stopped being active hear of it first, those that became it last; a form
  // under the open dialog is not active.
  const auto activations = [](bool active) {
    for (HeadlessFormPeer* form : std::vector<HeadlessFormPeer*>(Headless().forms)) {
      const bool now = form->active && form->visible && form->shownReported && !Headless().open;
      if (now == active && now != form->reportedActive) {
        form->reportedActive = now;
        form->events.Activated(now);
      }
    }
  };
  activations(false);
  // A report may make more windows appear: each form is looked at again until none is left.
  for (bool reported = true; reported;) {
    reported = false;
    for (HeadlessFormPeer* form : std::vector<HeadlessFormPeer*>(Headless().forms))
      if (form->visible && !form->shownReported) {
        form->shownReported = true;
        form->events.Shown(false);
        reported = true;
        break;
      }
  }
  activations(true);
  for (HeadlessFormPeer* form : Headless().forms) PaintForm(*form);
}

namespace {

class HeadlessBackend : public TBackend {
 public:
  void Initialize() override {}
  void Finalize() override {}
  void Run() override {
    Headless().quit = false;
    RunCommands();
  }
  void Quit() override { Headless().quit = true; }
  int ScreenPixelsPerInch() const override { return Headless().pixelsPerInch; }
  int ControlPixelsPerInch() const override { return Headless().pixelsPerInch; }
  TSize ScreenSize() const override { return Headless().size; }
  bool DecodePicture(std::span<const unsigned char> jpeg, TRgbImage& image, std::string& error) const override {
    return DecodeJpegPicture(jpeg, image, error);
  }
  int LineHeight(const TFont& font) const override { return Headless().LineHeight(font); }
  TSize MessageTextSize(const std::vector<String>& lines, int wrapWidth) const override {
    return HeadlessScreen::MessageTextSize(lines, wrapWidth);
  }
  // 12 pixels on either side.
  TSize MessageButtonSize(const TCaption& caption) const override {
    return {static_cast<int>(caption.Text.size()) * 6 + 24, 21};
  }
  std::unique_ptr<TFormPeer> CreateForm(TFormEvents& form) override { return std::make_unique<HeadlessFormPeer>(form); }
  std::unique_ptr<TButtonPeer> CreateButton(TButtonEvents& button) override {
    return std::make_unique<HeadlessButtonPeer>(button);
  }
  std::unique_ptr<TToolBarPeer> CreateToolBar(TPaintEvents& strip) override {
    return std::make_unique<HeadlessPaintPeer>(strip);
  }
  std::unique_ptr<TMenuItemPeer> CreateMenuItem(TMenuItemEvents& item) override {
    return std::make_unique<HeadlessMenuItemPeer>(item);
  }
  std::unique_ptr<TMenuBarPeer> CreateMenuBar() override { return std::make_unique<HeadlessMenuBarPeer>(); }
  // The dialog runs the commands until one answers it (or they end: then it was closed).
  TModalResult ShowMessageDialog(const TDialogLayout& layout, const TDialogEvents& events, TFormPeer* owner) override {
    HeadlessScreen& screen = Headless();
    screen.dialog = layout;
    screen.dialogOwner = owner;
    std::optional<HeadlessDialog> outer = std::move(screen.open);
    const int first = layout.Buttons.empty() ? -1 : 0;
    screen.open = HeadlessDialog{layout, &events, first, events.DefaultButton(first), mrNone};
    RunCommands();
    const TModalResult answer = screen.open->answer == mrNone ? mrCancel : screen.open->answer;
    screen.open = std::move(outer);
    return answer;
  }
};

}  // namespace

TBackend& Backend() {
  static HeadlessBackend backend;
  return backend;
}
