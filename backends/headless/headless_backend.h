// The headless back end: a window system in memory, with no display. It takes the toolkit's drawn
// controls (TDrawnBackend): each top-level window is a surface whose pixels are a picture in
// memory, and a script of commands (stdin, one a line) clicks, types, closes, chooses from the
// menu and reads the windows back (stdout, one answer a line): see driver.cpp for the commands.
// The toolkit's tests use it directly: they set the screen, read the surfaces and the drawn peers
// (toolkit/drawn.h), and report through them what a window system would.
// It is the worked example of docs/porting.md: the smallest back end that plays the whole game.
//
// Its text is a stand-in font of cells: a line of a font of height -h is h + 2 pixels high, each
// character 6/13 of that wide (6 x 13 for the window font), drawn as a solid block (the state
// says what it reads).
#pragma once

#include <iosfwd>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/drawn.h"

// A top-level window: the surface the toolkit draws on, with what a window manager would keep.
struct HeadlessSurface : TSurface {
  HeadlessSurface(TSurfaceEvents& events, HeadlessSurface* owner);
  ~HeadlessSurface() override;
  void SetTitle(const String& t) override { title = t; }
  void SetSize(const TSize& size, int clientTop) override;
  void SetFrame(const TFrame& f) override { frame = f; }
  void SetPosition(int left, int top) override { frameLeft = left, frameTop = top; }
  void SetIcon(TIconDrawing) override {}
  void CreateTaskBarEntry(const String& name) override { taskBarName = name; }
  void SetVisible(bool visible) override;
  bool Active() const override { return active; }
  void Invalidate(const TRect&) override { paintAsked = true; }

  TSurfaceEvents& events;
  HeadlessSurface* owner;  // a dialog's form
  String title, taskBarName;
  TFrame frame{};
  int frameLeft = -1, frameTop = -1;
  int clientTop = 0;  // the drawn menu bar's height
  bool visible = false, active = false;
  bool shownReported = false;  // Shown waits for the loop once the surface is mapped
  bool reportedActive = false;  // what Activated said last
  bool paintAsked = false;
  TRect lost{};  // what the window system has to have painted again (all of it, once sized or mapped)
  TRgbImage picture;  // the surface as painted (Xrgb32)
};

// The back end's screen, its settings and what it saw.
struct HeadlessScreen {
  int pixelsPerInch = 96;
  TSize size{1024, 768};
  bool ended = false;  // the commands came to their end
  std::vector<HeadlessSurface*> surfaces;  // every top-level window, oldest first
  // Where the commands come from and the answers go (the program's stdin and stdout).
  std::istream* input;
  std::ostream* output;
  HeadlessScreen();
  // The active surface, or null.
  HeadlessSurface* Active() const;
};
HeadlessScreen& Headless();
// The headless back end itself (TDrawnBackend: Run, Quitting ...).
TDrawnBackend& HeadlessBackend();
// A form's drawn window and its surface.
TDrawnForm* DrawnOf(TFormPeer* peer);
TDrawnWindow* DrawnOf(TWindowPeer* peer);
HeadlessSurface* SurfaceOf(TFormPeer* peer);

// The colours the back end gives the system colours (0x00RRGGBB).
std::uint32_t HeadlessRgb(TColor color);
// What the message loop does before it waits for the next command: the windows report their
// deactivation, Shown once they have appeared, their activation, and what waits to be painted is
// painted.
void DeliverPending();
// Runs the commands until done(), or the input ends.
void RunCommands(const std::function<bool()>& done);
