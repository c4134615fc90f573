// The one interface between the toolkit and a back end. Going down: the native windows (peers)
// that a back end makes for the toolkit's controls, the screen, the message loop and the modal
// dialog. Going up: what those windows report (the *Events classes), which the toolkit
// implements. A back end includes this header and platform/rtl only; every setting and rule (the
// control tree, tab order, scaling, keyboard navigation, the dialog's layout and answers) lives
// above it, and a peer only does what the native window system must.
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics.h"

// A dialog's answer: which button closed it, or mrCancel when it was closed from its frame.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// A key press as the toolkit's keyboard rules see it; back ends translate their native keys.
enum class TKey { Other, Tab, Left, Right, Up, Down, Escape, Return, Space, Letter };
struct TKeyPress {
  TKey Key = TKey::Other;
  char Letter = 0;  // 'A' .. 'Z' when Key is TKey::Letter
  bool Shift = false, Alt = false, Control = false;
};

// Why the focus moves: a back end may draw the focus differently for a move by keyboard.
enum class TFocusReason { Forward, Backward, Other };

struct TSize {
  int Width = 0, Height = 0;
  bool operator==(const TSize&) const = default;
};

// ---- what the native windows report (the toolkit implements these; they outlive the peers) ----

// A push button's window.
class TButtonEvents {
 public:
  // Pressed by the mouse, or by Space while it has the focus (Enter is the form's key rule).
  virtual void Clicked() = 0;

 protected:
  ~TButtonEvents() = default;
};

// A window whose face the toolkit draws (the tool bar strip).
class TPaintEvents {
 public:
  // Paints the client area (within what the back end asked to repaint).
  virtual void Paint(TCanvas& canvas) = 0;

 protected:
  ~TPaintEvents() = default;
};

// A form's top-level window.
class TFormEvents : public TPaintEvents {
 public:
  // The window has been shown or restored; `minimised` if it is still minimised.
  virtual void Shown(bool minimised) = 0;
  // A key pressed on the form or on any control inside it, before the control sees it; whether
  // the form's keyboard rules took it (then the control must not see it).
  virtual bool KeyPressed(const TKeyPress& key) = 0;
  // The window has closed (by the program, its close box, Alt+F4 or the task bar).
  virtual void Closed() = 0;

 protected:
  ~TFormEvents() = default;
};

// A menu entry.
class TMenuItemEvents {
 public:
  // The user chose the entry (it has no submenu).
  virtual void Chosen() = 0;

 protected:
  ~TMenuItemEvents() = default;
};

// ---- the native windows (peers) ----

// A control's native window.
class TWindowPeer {
 public:
  virtual ~TWindowPeer() = default;
  // Becomes a child of `parent`'s client area, on top of the children already there; null: none.
  virtual void SetParent(TWindowPeer* parent) = 0;
  // In the parent's client coordinates.
  virtual void SetBounds(const TRect& bounds) = 0;
  virtual void SetVisible(bool visible) = 0;
  // `text` in code page 1251.
  virtual void SetText(const String& text) = 0;
  virtual void SetFont(const TFont& font) = 0;
  // The window takes the keyboard focus (a form: its client area, no control inside it).
  virtual void SetFocus(TFocusReason reason) = 0;
  // The keyboard focus is on this window or on one inside it (a form's: on its client area
  // itself, no control inside).
  virtual bool HasFocus() const = 0;
  // Asks for the part `rect` of the client area to be painted again.
  virtual void Invalidate(const TRect& rect) = 0;
};

class TMenuItemPeer {
 public:
  virtual ~TMenuItemPeer() = default;
  virtual void SetCaption(const String& caption) = 0;
  // Makes `item` the last entry of this item's submenu.
  virtual void Add(TMenuItemPeer* item) = 0;
};

class TMenuBarPeer {
 public:
  virtual ~TMenuBarPeer() = default;
  // Makes `item` the last entry on the bar.
  virtual void Add(TMenuItemPeer* item) = 0;
};

struct TFrame {
  bool Sizeable, SystemMenu, Minimize, Maximize;
};

// A top-level window: the frame with its title bar, the menu bar, and the client area below it.
class TFormPeer : public virtual TWindowPeer {
 public:
  virtual void SetClientSize(int width, int height) = 0;
  virtual void SetFrame(const TFrame& frame) = 0;
  // Where the frame's outer corner goes on the screen (0 <= left, 0 <= top), where the window
  // system lets a program place its windows.
  virtual void SetFramePosition(int left, int top) = 0;
  // XPM lines, valid while the peer lives.
  virtual void SetIcon(const char* const* xpm) = 0;
  virtual void SetMenu(TMenuBarPeer* menu) = 0;
  // Gives the program its entry on the task bar under `name` (the title bar keeps the form's
  // text); where the window system has no separate entry, names the window's own.
  virtual void CreateTaskBarEntry(const String& name) = 0;
  // The window is the active one (it, or a control inside it, takes the keys).
  virtual bool Active() const = 0;
  // Closes the window; it reports Closed once it has.
  virtual void Close() = 0;
};

// ---- the modal message dialog, laid out and answered by the toolkit ----

// What a key does in an open dialog.
struct TDialogAction {
  enum Kind { None, Answer, Focus } What = None;
  int Value = 0;  // the answer (a TModalResult), or the button that takes the focus
};

// A dialog as a back end shows it, in the client coordinates of its window.
struct TDialogLayout {
  struct Button {
    String Caption;  // "&" marks the access key
    TRect Bounds;
    TModalResult Result;
  };
  String Title;
  String Text;     // code page 1251, lines split by CR
  TRect TextBounds;  // the text, left-aligned in the message font, a new line at each CR
  int WrapWidth = 0;  // > 0: also wrapped at word breaks to this width (TextBounds holds the result)
  TSize Client;
  std::vector<Button> Buttons;  // the first is the default and takes the focus first
};

class TDialogEvents {
 public:
  // What `key` does while button `focused` (-1: none) has the focus. Space is the back end's own,
  // as on any push button.
  virtual TDialogAction KeyPressed(const TKeyPress& key, int focused) const = 0;

 protected:
  ~TDialogEvents() = default;
};

// ---- the back end ----

// One back end, chosen when the program is built (the function Backend() is defined by it).
class TBackend {
 public:
  virtual ~TBackend() = default;
  // Starts the window system with the program's own settings (once; nothing if already running).
  virtual void Initialize() = 0;
  // Ends it again; the windows are gone by then.
  virtual void Finalize() = 0;
  // Runs the message loop until Quit.
  virtual void Run() = 0;
  // Ends the message loop once the handler that is running returns.
  virtual void Quit() = 0;
  virtual int ScreenPixelsPerInch() const = 0;
  // The density the window system sizes its own controls for: the screen's where they grow with
  // it (Windows), 96 where they keep their sizes in pixels (Qt, with its own scaling off).
  virtual int ControlPixelsPerInch() const = 0;
  virtual TSize ScreenSize() const = 0;
  // The height of `text` drawn in `font`, in pixels.
  virtual int TextHeight(const TFont& font, const String& text) const = 0;
  // The size of `text` (lines split by CR) in the system's message-box font, measured exactly as
  // a dialog draws it: unwrapped when wrapWidth is 0, else wrapped at word breaks to that width.
  virtual TSize MessageTextSize(const String& text, int wrapWidth) const = 0;
  // The natural size of a push button captioned `caption` in the system's message-box font.
  virtual TSize MessageButtonSize(const String& caption) const = 0;

  // The peers report to these (which outlive them).
  virtual std::unique_ptr<TFormPeer> CreateForm(TFormEvents& form) = 0;
  virtual std::unique_ptr<TWindowPeer> CreateButton(TButtonEvents& button) = 0;
  virtual std::unique_ptr<TWindowPeer> CreateToolBar(TPaintEvents& toolBar) = 0;
  virtual std::unique_ptr<TMenuItemPeer> CreateMenuItem(TMenuItemEvents& item) = 0;
  virtual std::unique_ptr<TMenuBarPeer> CreateMenuBar() = 0;
  // Runs the dialog `layout` modally over `owner` (null: none), which takes no input meanwhile,
  // centred on the screen; the keys go to `events` first. The answer, or mrCancel when it was
  // closed from its frame (close box, system menu, Alt+F4).
  virtual TModalResult ShowMessageDialog(const TDialogLayout& layout, const TDialogEvents& events,
                                         TFormPeer* owner) = 0;
};
TBackend& Backend();
