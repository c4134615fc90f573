// The web back end's peers: the form's window box, push buttons (<button>), the tool bar strip and
// the menus, each an element of the page (made by page/forms.js, controls.js and menus.js), and
// the canvas they paint on.
#include <algorithm>
#include <cstdint>
#include <cstring>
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

// The toolkit's canvas on a <canvas> whose backing store has the device's pixels. The toolkit
// draws in CSS pixels; a picture is resampled to the device's pixels, as at a desktop scale, so it
// stays sharp however many device pixels a CSS pixel has.
class WebCanvas : public TCanvas {
 public:
  explicit WebCanvas(double ratio) : ratio_(ratio) {}
  void FillRect(const TRect& r, TColor color) override { JsFill(r.Left, r.Top, r.Right, r.Bottom, ToRgb(color)); }
  void DrawLine(int x1, int y1, int x2, int y2, TColor color) override { JsLine(x1, y1, x2, y2, ToRgb(color)); }
  void DrawBitmap(int x, int y, const TRgbImage& bitmap) override {
    if (bitmap.Layout != TPixelLayout::Xrgb32 || bitmap.Width <= 0 || bitmap.Height <= 0) return;
    const int width = Rounded((x + bitmap.Width) * ratio_) - Rounded(x * ratio_);
    const int height = Rounded((y + bitmap.Height) * ratio_) - Rounded(y * ratio_);
    JsBitmap(x, y, width, height, Prepared(bitmap, width, height).data());
  }
  void SetClipRect(const TRect& r) override { JsClip(r.Left, r.Top, r.Right, r.Bottom); }
  void ResetClip() override { JsUnclip(); }

 private:
  // `source` at width x height device pixels, as the canvas takes them (R, G, B, A bytes); made
  // once for a picture and a size: the toolkit paints the same pictures again and again.
  static const TPixelBytes& Prepared(const TRgbImage& source, int width, int height) {
    struct Entry {
      const unsigned char* pixels;
      std::size_t bytes;
      int width, height;
      TPixelBytes rgba;
    };
    static std::vector<Entry> cache;
    for (const Entry& e : cache)
      if (e.pixels == source.Pixels.data() && e.bytes == source.Pixels.size() && e.width == width && e.height == height)
        return e.rgba;
    if (cache.size() >= 8) cache.erase(cache.begin());
    // The scaled picture (a copy if the size is the same) made R, G, B, A where it lies: no second
    // picture of the device's pixels to fill and drop, which a size-optimised build does a byte at
    // a time. 0xFFRRGGBB words are B, G, R, X bytes.
    TRgbImage shown = ResampleBitmap(source, width, height);
    for (unsigned char *p = shown.Pixels.data(), *end = p + shown.Pixels.size() / 4 * 4; p < end; p += 4) {
      std::uint32_t word;  // a word at a time: four stores of a byte each cost four times as much
      std::memcpy(&word, p, 4);
      word = (word & 0x0000FF00u) | (word >> 16 & 0xFFu) | (word & 0xFFu) << 16 | 0xFF000000u;
      std::memcpy(p, &word, 4);
    }
    cache.push_back({source.Pixels.data(), source.Pixels.size(), width, height, std::move(shown.Pixels)});
    return cache.back().rgba;
  }
  double ratio_;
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
    WebCanvas canvas(JsBeginPaint(Id()));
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
  explicit WebButtonPeer(TButtonEvents& events) : ControlPeer(JsCreateButton()), events_(events) {}
  void SetText(const TCaption& caption) override { JsSetText(Id(), Cp1251ToUtf8(caption.Text).c_str()); }
  void SetDefault(bool isDefault) override { JsSetDefault(Id(), isDefault); }
  void Handle(const TPageEvent& event) override {
    if (event.What == TPageEvent::Click) events_.Clicked();
    if (event.What == TPageEvent::Focus) events_.FocusChanged(event.Focused != 0);
  }

 private:
  TButtonEvents& events_;
};

class WebStripPeer : public ControlPeer<PaintedElement> {
 public:
  explicit WebStripPeer(TPaintEvents& events) : ControlPeer(JsCreateStrip(), events) {}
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
    // 0xFFRRGGBB words are B, G, R, X bytes; the page takes R, G, B, A.
    for (unsigned char *p = drawn.Pixels.data(), *end = p + drawn.Pixels.size() / 4 * 4; p < end; p += 4) {
      const unsigned char blue = p[0];
      p[0] = p[2], p[2] = blue, p[3] = 255;
    }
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

std::unique_ptr<TFormPeer> CreateWebForm(TFormEvents& events) { return std::make_unique<WebFormPeer>(events); }
std::unique_ptr<TButtonPeer> CreateWebButton(TButtonEvents& events) { return std::make_unique<WebButtonPeer>(events); }
std::unique_ptr<TControlPeer> CreateWebStrip(TPaintEvents& events) { return std::make_unique<WebStripPeer>(events); }
std::unique_ptr<TMenuItemPeer> CreateWebMenuItem(TMenuItemEvents& events) {
  return std::make_unique<WebMenuItemPeer>(events);
}
std::unique_ptr<TMenuBarPeer> CreateWebMenuBar() { return std::make_unique<WebMenuBarPeer>(); }
void ReportActivation(TFormPeer& form, bool active) {
  if (auto* web = dynamic_cast<WebFormPeer*>(&form)) web->Events().Activated(active);
}
