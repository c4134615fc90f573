// The web back end's peers: the form's window box, push buttons (<button>), the tool bar strip and
// the menus, each an element of the page (made by page/forms.js, controls.js and menus.js), and
// the canvas they paint on.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/codepage.h"
#include "backends/web/library.h"
#include "backends/web/web_backend.h"

namespace {

// The colour as the page paints it: 0xRRGGBB, and for a system colour its number (1 ..) in the top
// byte besides, so that the page paints the system's own in a contrast theme (paint.js).
int ToRgb(TColor color) {
  switch (color) {  // the desktop program's light palette
    case clBtnFace: return 1 << 24 | 0xEFEFEF;
    case clBtnShadow: return 2 << 24 | 0x9F9F9F;
    case clBtnHighlight: return 3 << 24 | 0xFFFFFF;
    case clWindowText: return 4 << 24 | 0x000000;
    default:  // 0x00BBGGRR
      return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
  }
}

int Rounded(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// Where the page's buttons stand over the canvases they lie on. A button is opaque but for its
// corners (rounded by 2 CSS pixels, page.css's .zv-button), so what its canvas has under the rest
// of it never shows: a picture under fifteen tiles is resampled and put into the canvas only where
// it shows, and the rest when a button leaves it.
struct Cover {
  int parent = 0;  // the element it stands on
  bool visible = false;
  TRect bounds{};
};
std::vector<const Cover*>& Covers() {
  static std::vector<const Cover*> covers;
  return covers;
}
constexpr int kButtonCorner = 2;

// `parts` without `hole`: each part that meets it split into the bands above and below it and
// the pieces beside it.
std::vector<TRect> Subtracted(const std::vector<TRect>& parts, const TRect& hole) {
  std::vector<TRect> left;
  for (const TRect& p : parts) {
    const TRect cut = p.Intersected(hole);
    if (cut.Empty()) {
      left.push_back(p);
      continue;
    }
    for (const TRect& piece : {TRect{p.Left, p.Top, p.Right, cut.Top}, TRect{p.Left, cut.Bottom, p.Right, p.Bottom},
                               TRect{p.Left, cut.Top, cut.Left, cut.Bottom}, TRect{cut.Right, cut.Top, p.Right, cut.Bottom}})
      if (!piece.Empty()) left.push_back(piece);
  }
  return left;
}

// What of `area` (in the element's own pixels) the buttons standing on the element `parent` leave
// showing.
std::vector<TRect> Showing(int parent, const TRect& area) {
  std::vector<TRect> parts;
  if (!area.Empty()) parts.push_back(area);
  for (const Cover* c : Covers()) {
    if (c->parent != parent || !c->visible) continue;
    const TRect& b = c->bounds;
    parts = Subtracted(parts, {b.Left + kButtonCorner, b.Top, b.Right - kButtonCorner, b.Bottom});
    parts = Subtracted(parts, {b.Left, b.Top + kButtonCorner, b.Right, b.Bottom - kButtonCorner});
  }
  return parts;
}

// A picture at width x height device pixels as the canvas takes it (R, G, B, A bytes), made a
// block at a time as its parts come to show: the toolkit paints the same pictures again and
// again, and most of the board's picture lies under its tiles.
class PreparedPicture {
 public:
  PreparedPicture(const TRgbImage& picture, int width, int height)
      : from_(picture.Pixels.data()), bytes_(picture.Pixels.size()), source_(picture), resampler_(source_, width, height),
        across_((width + kBlock - 1) / kBlock),
        done_(std::make_unique<bool[]>(static_cast<std::size_t>(across_) * static_cast<std::size_t>((height + kBlock - 1) / kBlock))) {
    rgba_.Width = width, rgba_.Height = height, rgba_.Layout = TPixelLayout::Xrgb32;
    rgba_.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  }
  // Made from `picture` (the same bytes where they were) at that size.
  bool Of(const TRgbImage& picture, int width, int height) const {
    return from_ == picture.Pixels.data() && bytes_ == picture.Pixels.size() && width == rgba_.Width && height == rgba_.Height;
  }
  // The pixels of `area` (the picture's device pixels) made, those not made yet.
  void Make(const TRect& area) {
    const TRect within = area.Intersected({0, 0, rgba_.Width, rgba_.Height});
    if (within.Empty()) return;
    for (int by = within.Top / kBlock; by <= (within.Bottom - 1) / kBlock; ++by)
      for (int bx = within.Left / kBlock, last = (within.Right - 1) / kBlock; bx <= last;) {
        if (done_[Block(bx, by)]) {
          ++bx;
          continue;
        }
        const int first = bx;  // a run of blocks still to make, made at once
        while (bx <= last && !done_[Block(bx, by)]) done_[Block(bx++, by)] = true;
        MakeArea(TRect{first * kBlock, by * kBlock, bx * kBlock, (by + 1) * kBlock}.Intersected({0, 0, rgba_.Width, rgba_.Height}));
      }
  }
  const unsigned char* Bytes() const { return rgba_.Pixels.data(); }

 private:
  static constexpr int kBlock = 16;  // device pixels a side
  std::size_t Block(int bx, int by) const { return static_cast<std::size_t>(by) * static_cast<std::size_t>(across_) + static_cast<std::size_t>(bx); }
  // The resampled area made R, G, B, A where it lies.
  void MakeArea(const TRect& area) {
    resampler_.Area(rgba_, area);
    const std::size_t line = static_cast<std::size_t>(rgba_.Width) * 4;
    for (int y = area.Top; y < area.Bottom; ++y)
      ToCanvasBytes(rgba_.Pixels.data() + static_cast<std::size_t>(y) * line + static_cast<std::size_t>(area.Left) * 4,
                    static_cast<std::size_t>(area.Width()));
  }

  const unsigned char* from_;  // the picture it is made from, as it was
  std::size_t bytes_;
  TRgbImage source_;  // a copy, for the parts still to make
  TResampler resampler_;
  TRgbImage rgba_;
  int across_;  // blocks in a row
  // Each block made (not a vector of bytes: -Os keeps its destruction a call a byte).
  std::unique_ptr<bool[]> done_;
};

// The toolkit's canvas on a <canvas> whose backing store has the device's pixels. The toolkit
// draws in CSS pixels; a picture is resampled to the device's pixels, as at a desktop scale, so it
// stays sharp however many device pixels a CSS pixel has.
class WebCanvas : public TCanvas {
 public:
  WebCanvas(int element, double ratio) : element_(element), ratio_(ratio) {}
  void FillRect(const TRect& r, TColor color) override { JsFill(r.Left, r.Top, r.Right, r.Bottom, ToRgb(color)); }
  void DrawLine(int x1, int y1, int x2, int y2, TColor color) override { JsLine(x1, y1, x2, y2, ToRgb(color)); }
  // Drawn where it shows within the clip, each part put into the canvas by itself.
  void DrawBitmap(int x, int y, const TRgbImage& bitmap) override {
    if (bitmap.Layout != TPixelLayout::Xrgb32 || bitmap.Width <= 0 || bitmap.Height <= 0) return;
    const int left = Rounded(x * ratio_), top = Rounded(y * ratio_);
    const int width = Rounded((x + bitmap.Width) * ratio_) - left;
    const int height = Rounded((y + bitmap.Height) * ratio_) - top;
    PreparedPicture& picture = Prepared(bitmap, width, height);
    TRect drawn{x, y, x + bitmap.Width, y + bitmap.Height};
    if (!clips_.empty()) drawn = drawn.Intersected(clips_.back());
    for (const TRect& part : Showing(element_, drawn)) {
      picture.Make({Rounded(part.Left * ratio_) - left, Rounded(part.Top * ratio_) - top,
                    Rounded(part.Right * ratio_) - left, Rounded(part.Bottom * ratio_) - top});
      JsClip(part.Left, part.Top, part.Right, part.Bottom);
      JsBitmap(x, y, width, height, picture.Bytes());
      JsUnclip();
    }
  }
  void SetClipRect(const TRect& r) override {
    clips_.push_back(clips_.empty() ? r : clips_.back().Intersected(r));
    JsClip(r.Left, r.Top, r.Right, r.Bottom);
  }
  void ResetClip() override {
    if (!clips_.empty()) clips_.pop_back();
    JsUnclip();
  }

 private:
  // `source` at width x height device pixels (the last eight kept).
  static PreparedPicture& Prepared(const TRgbImage& source, int width, int height) {
    static std::vector<std::unique_ptr<PreparedPicture>> cache;
    for (const auto& p : cache)
      if (p->Of(source, width, height)) return *p;
    if (cache.size() >= 8) cache.erase(cache.begin());
    cache.push_back(std::make_unique<PreparedPicture>(source, width, height));
    return *cache.back();
  }
  int element_;
  double ratio_;
  std::vector<TRect> clips_;  // each as it cuts the ones before
};

// A peer with a face the toolkit paints: the parts asked for are painted together, before the
// loop waits for the page again.
class PaintedElement : public WebElement {
 public:
  PaintedElement(int id, TPaintEvents& events) : WebElement(id), events_(events) {}
  void Dirty(const TRect& rect) {
    if (rect.Empty()) return;
    dirty_ = due_ ? dirty_.United(rect) : rect;
    due_ = true;
    PaintSoon();
  }
  void DirtyAll() { Dirty({0, 0, 1 << 20, 1 << 20}); }
  void Paint() override {
    due_ = false;
    WebCanvas canvas(Id(), JsBeginPaint(Id()));
    canvas.SetClipRect(dirty_);
    events_.Paint(canvas);
    canvas.ResetClip();
    JsEndPaint();
  }
  void Handle(const TPageEvent& event) override {
    if (event.What == TPageEvent::Paint) DirtyAll();
  }

 private:
  TPaintEvents& events_;
  TRect dirty_{};
  bool due_ = false;  // dirty_ waits to be painted
};

// What every peer does with its element.
template <class Base>
class WindowPeer : public Base, public virtual TWindowPeer {
 public:
  using Base::Base;
  void SetVisible(bool visible) override { JsSetVisible(this->Id(), visible); }
  void SetFont(const TFont& font) override {
    JsSetFont(this->Id(), Cp1251ToUtf8(font.Name()).c_str(), font.Height(), PageFontStyle(font.Style()));
  }
  void SetFocus(TFocusReason) override { JsFocus(this->Id()); }
  bool HasFocus() const override { return JsHasFocus(this->Id()) != 0; }
  void Invalidate(const TRect&) override {}
};

// What every peer of a control does with its element.
template <class Base>
class ControlPeer : public WindowPeer<Base>, public virtual TControlPeer {
 public:
  using WindowPeer<Base>::WindowPeer;
  void SetParent(TWindowPeer* parent) override {
    auto* element = dynamic_cast<WebElement*>(parent);
    JsSetParent(this->Id(), element ? element->Id() : 0);
  }
  void SetBounds(const TRect& b) override { JsSetBounds(this->Id(), b.Left, b.Top, b.Width(), b.Height()); }
};

class WebButtonPeer : public ControlPeer<WebElement>, public TButtonPeer {
 public:
  explicit WebButtonPeer(TButtonEvents& events) : ControlPeer(JsCreateButton()), events_(events) {
    Covers().push_back(&cover_);
  }
  ~WebButtonPeer() override { Covers().erase(std::find(Covers().begin(), Covers().end(), &cover_)); }
  void SetParent(TWindowPeer* parent) override {
    Uncover();
    ControlPeer::SetParent(parent);
    auto* element = dynamic_cast<WebElement*>(parent);
    cover_.parent = element ? element->Id() : 0;
  }
  void SetBounds(const TRect& b) override {
    if (b != cover_.bounds) Uncover();
    cover_.bounds = b;
    ControlPeer::SetBounds(b);
  }
  void SetVisible(bool visible) override {
    if (!visible) Uncover();
    cover_.visible = visible;
    ControlPeer::SetVisible(visible);
  }
  void SetText(const TCaption& caption) override { JsSetText(Id(), Cp1251ToUtf8(caption.Text).c_str()); }
  void SetDefault(bool isDefault) override { JsSetDefault(Id(), isDefault); }
  void Handle(const TPageEvent& event) override {
    if (event.What == TPageEvent::Click) events_.Clicked();
    if (event.What == TPageEvent::Focus) events_.FocusChanged(event.Focused != 0);
  }

 private:
  // Where it stood, the canvas under it paints what it left out there.
  void Uncover();

  TButtonEvents& events_;
  Cover cover_;
};

void WebButtonPeer::Uncover() {
  if (!cover_.visible) return;
  if (auto* under = dynamic_cast<PaintedElement*>(WebElement::Find(cover_.parent))) under->Dirty(cover_.bounds);
}

class WebStripPeer : public ControlPeer<PaintedElement>, public TToolBarPeer {
 public:
  explicit WebStripPeer(TPaintEvents& events) : ControlPeer(JsCreateStrip(), events) {}
  // Its accessible name.
  void SetName(const String& name) override { JsSetText(Id(), Cp1251ToUtf8(name).c_str()); }
  void Invalidate(const TRect& rect) override { Dirty(rect); }
};

class WebFormPeer : public WindowPeer<PaintedElement>, public TFormPeer {
 public:
  explicit WebFormPeer(TFormEvents& events) : WindowPeer(JsCreateForm(), events), events_(events) {}
  void SetText(const String& text) override { JsSetText(Id(), Cp1251ToUtf8(text).c_str()); }
  // The page lays its window out itself, as a window manager that places windows does.
  void SetFramePosition(int, int) override {}
  void Invalidate(const TRect& rect) override { Dirty(rect); }
  void SetClientSize(int width, int height) override { JsSetClientSize(Id(), width, height); }
  void SetFrame(const TFrame& frame) override { JsSetFrame(Id(), frame.Minimize); }
  void SetIcon(TIconDrawing icon) override {
    icon_ = icon;
    iconPixels_ = 0;
    SendIcon();
  }
  void SetMenu(TMenuBarPeer* menu) override;
  // The browser's tab shows the document's title, which is the window's caption.
  void CreateTaskBarEntry(const String&) override {}
  bool Active() const override { return JsActive(Id()) != 0; }
  void Close() override { JsCloseForm(Id()); }
  TFormEvents& Events() const { return events_; }
  void Handle(const TPageEvent& event) override {
    switch (event.What) {
      case TPageEvent::Shown: events_.Shown(event.Minimised != 0); break;
      case TPageEvent::KeyPress: events_.KeyPressed(KeyPressOf(event)); break;
      case TPageEvent::Closed: events_.Closed(); break;
      case TPageEvent::Paint:  // the device's pixels may have changed: the icon's too
        SendIcon();
        PaintedElement::Handle(event);
        break;
      default: PaintedElement::Handle(event); break;
    }
  }

 private:
  // The title bar's icon drawn at its device pixels, whenever their number changes.
  void SendIcon() {
    const int pixels = icon_ ? JsIconPixels(Id()) : 0;
    if (pixels < 1 || pixels == iconPixels_) return;
    iconPixels_ = pixels;
    TRgbImage drawn = icon_(pixels);
    ToCanvasBytes(drawn.Pixels.data(), drawn.Pixels.size() / 4);
    JsSetIcon(Id(), pixels, drawn.Pixels.data());
  }

  TFormEvents& events_;
  TIconDrawing icon_ = nullptr;
  int iconPixels_ = 0;  // the size last sent
};

class WebMenuItemPeer : public WebElement, public TMenuItemPeer {
 public:
  explicit WebMenuItemPeer(TMenuItemEvents& events) : WebElement(JsCreateMenuItem()), events_(events) {}
  void SetCaption(const TCaption& caption) override { JsMenuCaption(Id(), Cp1251ToUtf8(caption.Text).c_str()); }
  void Add(TMenuItemPeer* item) override { JsMenuAdd(Id(), dynamic_cast<WebElement*>(item)->Id()); }
  void Handle(const TPageEvent& event) override {
    if (event.What == TPageEvent::Menu) events_.Chosen();
  }

 private:
  TMenuItemEvents& events_;
};

class WebMenuBarPeer : public WebElement, public TMenuBarPeer {
 public:
  WebMenuBarPeer() : WebElement(JsCreateMenuBar()) {}
  void Add(TMenuItemPeer* item) override { JsMenuAdd(Id(), dynamic_cast<WebElement*>(item)->Id()); }
};

void WebFormPeer::SetMenu(TMenuBarPeer* menu) {
  auto* bar = dynamic_cast<WebElement*>(menu);
  JsSetMenu(Id(), bar ? bar->Id() : 0);
}

}  // namespace

// A word at a time (four stores of a byte each cost four times as much).
void ToCanvasBytes(unsigned char* p, std::size_t pixels) {
  for (unsigned char* const end = p + pixels * 4; p < end; p += 4) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    word = (word & 0x0000FF00u) | (word >> 16 & 0xFFu) | (word & 0xFFu) << 16 | 0xFF000000u;
    std::memcpy(p, &word, 4);
  }
}

std::unique_ptr<TFormPeer> CreateWebForm(TFormEvents& events) { return std::make_unique<WebFormPeer>(events); }
std::unique_ptr<TButtonPeer> CreateWebButton(TButtonEvents& events) { return std::make_unique<WebButtonPeer>(events); }
std::unique_ptr<TToolBarPeer> CreateWebStrip(TPaintEvents& events) { return std::make_unique<WebStripPeer>(events); }
std::unique_ptr<TMenuItemPeer> CreateWebMenuItem(TMenuItemEvents& events) {
  return std::make_unique<WebMenuItemPeer>(events);
}
std::unique_ptr<TMenuBarPeer> CreateWebMenuBar() { return std::make_unique<WebMenuBarPeer>(); }
void ReportActivation(TFormPeer& form, bool active) {
  if (auto* web = dynamic_cast<WebFormPeer*>(&form)) web->Events().Activated(active);
}
