// The headless back end: a window system in memory, with no display. Each form's client area is a
// picture in memory that the toolkit paints on, and a script of commands (stdin, one a line)
// clicks, types, closes, chooses from the menu and reads the windows back (stdout, one answer a
// line): see driver.cpp for the commands. The toolkit's tests use its peers directly: they record
// what the toolkit asks of them, and a test reports through them what a window system would.
// It is the worked example of docs/porting.md: the smallest back end that plays the whole game.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/backend.h"

struct HeadlessFormPeer;

// A window. Its children lie over its client area in the order they came (the last on top).
struct HeadlessPeer : virtual TWindowPeer {
  HeadlessPeer() = default;
  HeadlessPeer(const HeadlessPeer&) = delete;
  HeadlessPeer& operator=(const HeadlessPeer&) = delete;
  ~HeadlessPeer() override;
  HeadlessPeer* parent = nullptr;
  std::vector<HeadlessPeer*> children;
  TRect bounds{};  // in the parent's client coordinates (a form's: its client area at 0, 0)
  bool visible = false;
  String text;
  int fontHeight = 0;
  TColor fontColor = 0;
  std::vector<TRect> invalidated;  // every rectangle the toolkit asked to be painted again
  TRect dirty{};  // what waits to be painted, in the window's client coordinates (empty: nothing)

  void SetVisible(bool v) override;
  void SetFont(const TFont& f) override { fontHeight = f.Height(), fontColor = f.Color(); }
  void SetFocus(TFocusReason) override;
  bool HasFocus() const override;
  void Invalidate(const TRect& r) override;
  // The form this window lies in (itself for a form), or null while it has no parent.
  HeadlessFormPeer* Form();
  // Visible, and so is every window it lies in.
  bool Showing() const;
  // Adds `rect` (client coordinates) to what waits to be painted.
  void Dirty(const TRect& rect);
};

// A control's window: it reports to `focusEvents` (if any) where the focus goes, as a window
// system does.
struct HeadlessControlPeer : HeadlessPeer, virtual TControlPeer {
  void SetParent(TWindowPeer* p) override;
  void SetBounds(const TRect& b) override;
  TButtonEvents* focusEvents = nullptr;
};

struct HeadlessFormPeer : HeadlessPeer, TFormPeer {
  explicit HeadlessFormPeer(TFormEvents& e);
  ~HeadlessFormPeer() override;
  TFormEvents& events;  // what the form's window reports goes here
  HeadlessPeer* focus = nullptr;  // null: the window itself
  bool active = false;
  int clientWidth = 0, clientHeight = 0;
  TFrame frame{};
  int frameLeft = -1, frameTop = -1;
  String taskBarName;
  TMenuBarPeer* menu = nullptr;
  bool closed = false;
  bool shownReported = false;  // Shown waits for the message loop after the window appears
  bool reportedActive = false;  // what Activated said last
  TRgbImage picture;  // the client area as painted (Xrgb32)

  void SetVisible(bool v) override;
  void SetText(const String& t) override { text = t; }
  void SetClientSize(int w, int h) override;
  void SetFrame(const TFrame& f) override { frame = f; }
  void SetFramePosition(int left, int top) override { frameLeft = left, frameTop = top; }
  void SetIcon(TIconDrawing) override {}
  void SetMenu(TMenuBarPeer* m) override { menu = m; }
  void CreateTaskBarEntry(const String& name) override { taskBarName = name; }
  bool Active() const override { return active; }
  void SetFocus(TFocusReason) override { MoveFocus(nullptr); }
  bool HasFocus() const override { return focus == nullptr; }
  // The focus goes to `to` (null: the window itself); the buttons hear of it.
  void MoveFocus(HeadlessPeer* to);
  void Close() override;
};

// A button's window: tests press it through `events`; the back end draws its face.
struct HeadlessButtonPeer : HeadlessControlPeer, TButtonPeer {
  explicit HeadlessButtonPeer(TButtonEvents& e) : events(e) { focusEvents = &e; }
  TButtonEvents& events;
  bool isDefault = false;
  int accessKey = -1;  // the place in `text` of the letter its access key underlines
  void SetText(const TCaption& c) override;
  void SetDefault(bool d) override;
};

// The tool bar strip's window: the toolkit paints its face (tests through `events`).
struct HeadlessPaintPeer : HeadlessControlPeer, TToolBarPeer {
  explicit HeadlessPaintPeer(TPaintEvents& e) : events(e) {}
  TPaintEvents& events;
  String name;
  void SetName(const String& n) override { name = n; }
};

struct HeadlessMenuItemPeer : TMenuItemPeer {
  explicit HeadlessMenuItemPeer(TMenuItemEvents& e) : events(e) {}
  TMenuItemEvents& events;
  TCaption caption;
  std::vector<HeadlessMenuItemPeer*> items;
  void SetCaption(const TCaption& c) override { caption = c; }
  void Add(TMenuItemPeer* item) override { items.push_back(dynamic_cast<HeadlessMenuItemPeer*>(item)); }
};

struct HeadlessMenuBarPeer : TMenuBarPeer {
  std::vector<HeadlessMenuItemPeer*> items;
  void Add(TMenuItemPeer* item) override { items.push_back(dynamic_cast<HeadlessMenuItemPeer*>(item)); }
};

// The dialog that is open: its layout, where its keys go, and which button has the focus.
struct HeadlessDialog {
  TDialogLayout layout;
  const TDialogEvents* events = nullptr;
  int focused = 0;  // -1: none
  int isDefault = 0;  // the button drawn as the default
  TModalResult answer = mrNone;
};

// The back end's screen, its settings and what it saw.
struct HeadlessScreen {
  int pixelsPerInch = 96;
  TSize size{1024, 768};
  bool quit = false;  // the toolkit ended the message loop
  bool ended = false;  // the commands came to their end
  std::vector<HeadlessFormPeer*> forms;  // every form's window, oldest first
  // The last dialog shown, with its owner; `open` while it runs.
  TDialogLayout dialog;
  TFormPeer* dialogOwner = nullptr;
  std::optional<HeadlessDialog> open;
  // Where the commands come from and the answers go (the program's stdin and stdout).
  std::istream* input;
  std::ostream* output;
  HeadlessScreen();
  // The message font: each character 6 x 13 pixels; a wrapped text takes as many lines as its
  // width needs.
  static TSize MessageTextSize(const std::vector<String>& lines, int wrapWidth);
  // A font of height -h has lines h + 2 pixels high (as the window font's stand-in does).
  int LineHeight(const TFont& font) const { return (font.Height() < 0 ? -font.Height() : font.Height()) + 2; }
  // The form whose window is active, or null.
  HeadlessFormPeer* ActiveForm() const;
};
HeadlessScreen& Headless();
HeadlessPeer* HeadlessOf(TWindowPeer* peer);
HeadlessFormPeer* HeadlessOf(TFormPeer* peer);

// The colours the back end gives the system colours (0x00RRGGBB).
std::uint32_t HeadlessRgb(TColor color);
// What the message loop does before it waits for the next command: the windows report their
// deactivation, Shown once they have appeared, their activation, and what waits to be painted is
// painted.
void DeliverPending();
// Runs the commands until the toolkit quits, the open dialog is answered, or the input ends.
void RunCommands();
