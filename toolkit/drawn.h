// The drawn controls: the peers TDrawnBackend makes, for a window system without native controls.
// A back end needs none of this header (backend.h declares what it implements); the headless back
// end's driver and the toolkit's tests read the peers' state through it.
#pragma once

#include <memory>
#include <vector>

#include "toolkit/backend.h"

class TDrawnForm;

// A window drawn on its form's surface: the form's client area, or a control on it. Its
// children lie over its client area in the order they came (the last on top).
class TDrawnWindow : public virtual TWindowPeer {
 public:
  explicit TDrawnWindow(TDrawnBackend& backend) : backend(backend) {}
  TDrawnWindow(const TDrawnWindow&) = delete;
  TDrawnWindow& operator=(const TDrawnWindow&) = delete;
  ~TDrawnWindow() override;
  void SetVisible(bool visible) override;
  void SetFont(const TFont& font) override;
  void SetFocus(TFocusReason reason) override;
  bool HasFocus() const override;
  void Invalidate(const TRect& rect) override;

  // The form this window lies in (itself for a form), or null while it has no parent.
  TDrawnForm* Form();
  // Visible, and so is every window it lies in.
  bool Showing() const;
  // Its client area's corner in its form's client coordinates.
  int FormLeft() const;
  int FormTop() const;
  // Asks for `rect` (this window's client coordinates) to be painted again, where it shows.
  void Damage(const TRect& rect);
  // Paints its face on `canvas` (its client coordinates; clipped to it).
  virtual void Draw(TDrawnCanvas& /*canvas*/) {}

  TDrawnBackend& backend;
  TDrawnWindow* parent = nullptr;
  std::vector<TDrawnWindow*> children;
  TRect bounds{};  // in the parent's client coordinates (a form's: its client area at 0, 0)
  bool visible = false;
  TFont font;
  std::vector<TRect> invalidated;  // every rectangle the toolkit asked to be painted again
};

class TDrawnControl : public TDrawnWindow, public virtual TControlPeer {
 public:
  using TDrawnWindow::TDrawnWindow;
  void SetParent(TWindowPeer* parent) override;
  void SetBounds(const TRect& bounds) override;
};

class TDrawnButton : public TDrawnControl, public TButtonPeer {
 public:
  TDrawnButton(TDrawnBackend& backend, TButtonEvents& events) : TDrawnControl(backend), events(events) {}
  void SetText(const TCaption& caption) override;
  void SetDefault(bool isDefault) override;
  void Draw(TDrawnCanvas& canvas) override;
  TButtonEvents& events;
  TCaption caption;
  bool isDefault = false;
  bool pressed = false;  // the mouse is down on it
};

// The tool bar strip: the toolkit's TPaintEvents paints its face, and the focus mark goes over it.
class TDrawnStrip : public TDrawnControl, public TToolBarPeer {
 public:
  TDrawnStrip(TDrawnBackend& backend, TPaintEvents& events) : TDrawnControl(backend), events(events) {}
  void SetName(const String& n) override { name = n; }
  void Draw(TDrawnCanvas& canvas) override;
  TPaintEvents& events;
  String name;  // what a screen reader would read: the drawn controls have none
};

class TDrawnMenuBar;

class TDrawnMenuItem : public TMenuItemPeer {
 public:
  explicit TDrawnMenuItem(TMenuItemEvents& events) : events(events) {}
  ~TDrawnMenuItem() override;
  void SetCaption(const TCaption& caption) override;
  void Add(TMenuItemPeer* item) override;
  TRect Bounds() const override;
  bool Open() const override;
  // The form whose bar holds it (through its parents), or null.
  TDrawnForm* Form() const;
  TMenuItemEvents& events;
  TCaption caption;
  std::vector<TDrawnMenuItem*> items;
  TDrawnMenuItem* parent = nullptr;
  TDrawnMenuBar* bar = nullptr;  // an entry on the bar
};

class TDrawnMenuBar : public TMenuBarPeer {
 public:
  ~TDrawnMenuBar() override;
  void Add(TMenuItemPeer* item) override;
  std::vector<TDrawnMenuItem*> items;
  TDrawnForm* form = nullptr;  // the form it is set on
};

// A form: its surface, the focus, the composition of its children and its menu bar.
class TDrawnForm : public TDrawnWindow, public TFormPeer, private TSurfaceEvents {
 public:
  TDrawnForm(TDrawnBackend& backend, TFormEvents& events);
  ~TDrawnForm() override;
  void SetVisible(bool visible) override;
  void SetText(const String& text) override;
  void SetClientSize(int width, int height) override;
  void SetFrame(const TFrame& frame) override;
  void SetFramePosition(int left, int top) override;
  void SetIcon(TIconDrawing icon) override;
  void SetMenu(TMenuBarPeer* menu) override;
  void CreateTaskBarEntry(const String& name) override;
  bool Active() const override;
  void SetFocus(TFocusReason) override { MoveFocus(nullptr); }
  bool HasFocus() const override { return focus == nullptr; }
  void Close() override;

  // The focus goes to `to` (null: the form itself); the buttons hear of it.
  void MoveFocus(TDrawnWindow* to);
  // Asks for `rect` (surface coordinates) to be painted again.
  void DamageSurface(const TRect& rect);
  // The menu bar's height: where the client area starts on the surface.
  int ClientTop() const;
  // Where bar entry `index` shows, and entry `entry` of its menu (surface coordinates).
  TRect BarEntry(int index) const;
  TRect MenuEntry(int index, int entry) const;
  TRect MenuBox(int index) const;
  // The menu's state changed (an entry added, renamed or gone): laid out and painted again.
  void MenuChanged();
  // Input to the form is held while a dialog is over it.
  void Block(bool blocked);
  TSurfaceEvents& SurfaceEvents() { return *this; }

  TFormEvents& events;
  std::unique_ptr<TSurface> surface;
  TDrawnWindow* focus = nullptr;  // null: the form itself
  TDrawnButton* pressed = nullptr;  // the button the mouse went down on
  TDrawnMenuBar* menu = nullptr;
  // The menu's keyboard or mouse mode: none, an entry of the bar highlighted, or its menu open.
  enum class MenuMode { None, Bar, Open } menuMode = MenuMode::None;
  int menuIndex = 0;   // the bar's highlighted entry
  int menuEntry = -1;  // the open menu's highlighted entry, or -1
  bool closed = false;

 private:
  void Paint(TDrawnCanvas& canvas, const TRect& area) override;
  void Shown(bool minimised) override;
  void Activated(bool active) override;
  void KeyPressed(const TKeyPress& key) override;
  void Mouse(int x, int y, bool down) override;
  void CloseAsked() override { Close(); }
  void Resize();
  void ReportShown();
  void MenuKey(const TKeyPress& key);
  void SetMenuMode(MenuMode mode, int index, int entry);
  void Choose(TDrawnMenuItem* item);
  int BarEntryAt(int x, int y) const;
  void DrawMenu(TDrawnCanvas& canvas) const;
  TRect dirty_{};  // surface coordinates
  bool shownReported_ = false;
  int blocked_ = 0;
  int menuPressed_ = -1;  // the open menu's entry the mouse went down on
};

// The dialog the drawn back end showed last, while it is open and after it: for a harness' state
// (ToolkitState) and the tests.
struct TDialogRecord {
  TDialogLayout Layout;
  TFormPeer* Owner = nullptr;
  bool Open = false;
  int Focused = -1, Default = -1;  // the button that has the focus, the one drawn as the default
};
TDialogRecord& LastDialog();

// The dotted focus mark along the inside of `r`.
void DrawFocusMark(TCanvas& canvas, const TRect& r);
// One push button's face, as every drawn button and dialog button is drawn: size.Width x
// size.Height at (0, 0) of `canvas`.
void DrawButtonFace(TDrawnCanvas& canvas, const TDrawnBackend& backend, TSize size, const TCaption& caption,
                    const TFont& font, bool isDefault, bool focused, bool pressed);
// `lines` wrapped at word breaks to `width` (> 0) in `font` (a word wider than that breaks
// between its characters); unwrapped if width is 0.
std::vector<String> WrapText(const TDrawnBackend& backend, const TFont& font, const std::vector<String>& lines, int width);
