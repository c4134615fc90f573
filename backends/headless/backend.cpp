// The headless back end's surfaces and screen: pictures in memory that the toolkit's drawn
// controls paint on, the canvas with the stand-in font, and the order in which a window system
// reports what happened.
#include "backends/headless/headless_backend.h"

#include <algorithm>
#include <iostream>

namespace {

// A line of font `font` is |Height| + 2 pixels high, a character 6/13 of that wide.
int LineOf(const TFont& font) { return (font.Height() < 0 ? -font.Height() : font.Height()) + 2; }
int CharWidth(const TFont& font) { return std::max(1, (LineOf(font) * 6 + 6) / 13); }

// The canvas on a surface's picture, drawn only within the clip rectangles set on it.
class PictureCanvas : public TDrawnCanvas {
 public:
  explicit PictureCanvas(TRgbImage& picture) : picture_(picture) { clips_.push_back({0, 0, picture.Width, picture.Height}); }
  void FillRect(const TRect& rect, TColor color) override {
    const TRect r = rect.Intersected(clips_.back());
    const std::uint32_t rgb = 0xFF000000u | HeadlessRgb(color);
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) Pixel(x, y) = rgb;
  }
  void DrawLine(int x1, int y1, int x2, int y2, TColor color) override {
    FillRect({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1}, color);
  }
  void DrawBitmap(int left, int top, const TRgbImage& bitmap) override {
    const TRect at{left, top, left + bitmap.Width, top + bitmap.Height};
    const TRect r = at.Intersected(clips_.back());
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y - at.Top) * static_cast<std::size_t>(bitmap.Width) +
                               static_cast<std::size_t>(x - at.Left)) * 4;
        const unsigned char* p = &bitmap.Pixels[i];  // 0xFFRRGGBB, native-endian
        Pixel(x, y) = 0xFF000000u | static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
      }
  }
  void SetClipRect(const TRect& rect) override { clips_.push_back(rect.Intersected(clips_.back())); }
  void ResetClip() override {
    if (clips_.size() > 1) clips_.pop_back();
  }
  // Each character but a space a block in the middle of its cell.
  void DrawText(int x, int y, const String& text, const TFont& font, TColor color) override {
    const int w = CharWidth(font), h = LineOf(font);
    for (std::size_t i = 0; i < text.size(); ++i, x += w)
      if (text[i] != ' ') FillRect({x + 1, y + h / 4, x + w - 1, y + h - h / 4}, color);
  }

 private:
  std::uint32_t& Pixel(int x, int y) {
    return reinterpret_cast<std::uint32_t*>(picture_.Pixels.data())[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.Width) + static_cast<std::size_t>(x)];
  }
  TRgbImage& picture_;
  std::vector<TRect> clips_;
};

bool Alive(HeadlessSurface* surface) {
  const auto& all = Headless().surfaces;
  return std::find(all.begin(), all.end(), surface) != all.end();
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

// ---- the surfaces ----

HeadlessSurface::HeadlessSurface(TSurfaceEvents& e, HeadlessSurface* o) : events(e), owner(o) {
  picture.Layout = TPixelLayout::Xrgb32;
  Headless().surfaces.push_back(this);
}

HeadlessSurface::~HeadlessSurface() {
  SetVisible(false);
  std::erase(Headless().surfaces, this);
}

void HeadlessSurface::SetSize(const TSize& size, int top) {
  clientTop = top;
  if (picture.Width == size.Width && picture.Height == size.Height) return;
  picture.Width = size.Width, picture.Height = size.Height;
  picture.Pixels.assign(static_cast<std::size_t>(size.Width) * static_cast<std::size_t>(size.Height) * 4, 0);
  lost = {0, 0, size.Width, size.Height};
}

// A surface mapped becomes the active one; one unmapped hands that to its owner, or else to the
// newest that shows (a window manager's choice).
void HeadlessSurface::SetVisible(bool v) {
  if (v == visible) return;
  visible = v;
  HeadlessScreen& screen = Headless();
  if (v) {
    for (HeadlessSurface* other : screen.surfaces) other->active = false;
    active = true;
    shownReported = false;
    lost = {0, 0, picture.Width, picture.Height};
    return;
  }
  if (!active) return;
  active = false;
  HeadlessSurface* next = owner && owner->visible ? owner : nullptr;
  for (auto it = screen.surfaces.rbegin(); !next && it != screen.surfaces.rend(); ++it)
    if ((*it)->visible) next = *it;
  if (next) next->active = true;
}

// ---- the screen ----

HeadlessScreen::HeadlessScreen() : input(&std::cin), output(&std::cout) {}

HeadlessScreen& Headless() {
  static HeadlessScreen screen;
  return screen;
}

HeadlessSurface* HeadlessScreen::Active() const {
  for (HeadlessSurface* surface : surfaces)
    if (surface->Active()) return surface;
  return nullptr;
}

TDrawnForm* DrawnOf(TFormPeer* peer) { return dynamic_cast<TDrawnForm*>(peer); }
TDrawnWindow* DrawnOf(TWindowPeer* peer) { return dynamic_cast<TDrawnWindow*>(peer); }
HeadlessSurface* SurfaceOf(TFormPeer* peer) { return dynamic_cast<HeadlessSurface*>(DrawnOf(peer)->surface.get()); }

// The surfaces that stopped being active hear of it first, those that appeared report Shown, then
// those that became active hear of it; last, each paints what it lost and what the toolkit asked.
void DeliverPending() {
  const auto activations = [](bool active) {
    for (HeadlessSurface* surface : std::vector<HeadlessSurface*>(Headless().surfaces)) {
      if (!Alive(surface)) continue;
      const bool now = surface->Active() && surface->shownReported;
      if (now == active && now != surface->reportedActive) {
        surface->reportedActive = now;
        surface->events.Activated(now);
      }
    }
  };
  activations(false);
  // A report may map more surfaces: each is looked at again until none is left.
  for (bool reported = true; reported;) {
    reported = false;
    for (HeadlessSurface* surface : std::vector<HeadlessSurface*>(Headless().surfaces))
      if (Alive(surface) && surface->visible && !surface->shownReported) {
        surface->shownReported = true;
        surface->events.Shown(false);
        reported = true;
        break;
      }
  }
  activations(true);
  for (HeadlessSurface* surface : std::vector<HeadlessSurface*>(Headless().surfaces)) {
    if (!Alive(surface) || !surface->visible || surface->picture.Pixels.empty() || (!surface->paintAsked && surface->lost.Empty()))
      continue;
    const TRect lost = surface->lost;
    surface->lost = {};
    surface->paintAsked = false;
    PictureCanvas canvas(surface->picture);
    surface->events.Paint(canvas, lost);
  }
}

namespace {

class Backend_ : public TDrawnBackend {
 public:
  void Initialize() override {}
  void Finalize() override {}
  int ScreenPixelsPerInch() const override { return Headless().pixelsPerInch; }
  int ControlPixelsPerInch() const override { return Headless().pixelsPerInch; }
  TSize ScreenSize() const override { return Headless().size; }
  int LineHeight(const TFont& font) const override { return LineOf(font); }
  int TextWidth(const TFont& font, const String& text) const override {
    return static_cast<int>(text.size()) * CharWidth(font);
  }
  // The same 6 x 13 cells at every density: the dialogs' layouts stay comparable across them.
  TFont MessageFont() const override { return TFont(); }
  std::unique_ptr<TSurface> CreateSurface(TSurfaceEvents& events, TSurface* owner) override {
    return std::make_unique<HeadlessSurface>(events, dynamic_cast<HeadlessSurface*>(owner));
  }
  void Loop(const std::function<bool()>& done) override { RunCommands(done); }
};

}  // namespace

TDrawnBackend& HeadlessBackend() {
  static Backend_ backend;
  return backend;
}

TBackend& Backend() { return HeadlessBackend(); }
