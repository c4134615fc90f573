// The null back end: every call a back end without native controls implements, stubbed. It
// compiles, links and runs the program's whole order of calls without a window system (the loop
// returns at once, so the program ends); a porter copies this folder to backends/NAME and fills
// the stubs in, in the order docs/porting.md gives.
#include "toolkit/backend.h"

namespace {

// What the toolkit draws on: a window system's surface (its pixels, a window, a texture).
class NullCanvas : public TDrawnCanvas {
 public:
  void FillRect(const TRect&, TColor) override {}
  void DrawLine(int, int, int, int, TColor) override {}
  void DrawBitmap(int, int, const TRgbImage&) override {}
  void SetClipRect(const TRect&) override {}
  void ResetClip() override {}
  void DrawText(int, int, const String&, const TFont&, TColor) override {}
};

// A top-level window: keep `events` and report to it from the loop.
class NullSurface : public TSurface {
 public:
  explicit NullSurface(TSurfaceEvents& events) : events_(events) {}
  void SetTitle(const String&) override {}
  void SetSize(const TSize&, int) override {}
  void SetFrame(const TFrame&) override {}
  void SetPosition(int, int) override {}
  void SetIcon(TIconDrawing) override {}
  void CreateTaskBarEntry(const String&) override {}
  void SetVisible(bool) override {}
  bool Active() const override { return false; }
  void Invalidate(const TRect&) override {}

 private:
  [[maybe_unused]] TSurfaceEvents& events_;
};

class NullBackend : public TDrawnBackend {
 public:
  // Start the window system here, or call WindowSystemFailed("...") where it cannot start.
  void Initialize() override {}
  void Finalize() override {}
  int ScreenPixelsPerInch() const override { return 96; }
  int ControlPixelsPerInch() const override { return 96; }
  TSize ScreenSize() const override { return {1024, 768}; }
  // The window font ("MS Sans Serif", Height -11 at 96 pixels per inch) must measure 13 here.
  int LineHeight(const TFont& font) const override { return (font.Height() < 0 ? -font.Height() : font.Height()) + 2; }
  int TextWidth(const TFont&, const String& text) const override { return static_cast<int>(text.size()) * 6; }
  std::unique_ptr<TSurface> CreateSurface(TSurfaceEvents& events, TSurface*) override {
    return std::make_unique<NullSurface>(events);
  }
  // Dispatch the window system's events until done(); here there are none: the program ends.
  void Loop(const std::function<bool()>&) override {}
};

}  // namespace

TBackend& Backend() {
  static NullBackend backend;
  return backend;
}
