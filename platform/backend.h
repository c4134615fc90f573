// The interface that each back end implements: native windows (peers) for the toolkit's controls,
// the screen, the message loop and the modal dialog. The toolkit above it keeps every setting and
// rule (the control tree, tab order, scaling, keyboard navigation, the dialog's answers); a peer
// only does what the native window system must, and reports what happens back to its control.
#pragma once

#include <memory>

#include "platform/graphics.h"

class TButton;
class TForm;
class TMenuItem;
class TMessageDialog;
class TToolBar;
enum TModalResult : int;

// A key press as the toolkit's keyboard rules see it; back ends translate their native keys.
enum class TKey { Other, Tab, Left, Right, Up, Down, Escape, Return, Space, Letter };
struct TKeyPress {
  TKey Key = TKey::Other;
  char Letter = 0;  // 'A' .. 'Z' when Key is TKey::Letter
  bool Shift = false, Alt = false, Control = false;
};

// Why the focus moves: a back end may draw the focus differently for a move by keyboard.
enum class TFocusReason { Forward, Backward, Other };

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
  virtual void SetFocus(TFocusReason reason) = 0;
  // The window, or one inside it, holds its top-level window's focus.
  virtual bool HasFocus() const = 0;
  virtual bool Enabled() const = 0;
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
  // The name of the window's entry on the task bar (the title bar keeps the text).
  virtual void SetTaskBarName(const String& name) = 0;
  // The window itself takes the focus, no control inside it.
  virtual void FocusClient() = 0;
  virtual void Close() = 0;
};

// One back end, chosen when the program is built (the function Backend() is defined by it).
class TBackend {
 public:
  virtual ~TBackend() = default;
  // Starts the window system with the program's own settings (once; nothing if already running).
  virtual void Initialize() = 0;
  // Ends it again; the windows are gone by then.
  virtual void Finalize() = 0;
  // Runs the message loop until the main form closes.
  virtual void Run() = 0;
  virtual int ScreenPixelsPerInch() const = 0;
  // The height of `text` drawn in `font`, in pixels.
  virtual int TextHeight(const TFont& font, const String& text) const = 0;

  // The calls of the peers go to these controls (which outlive their peers).
  virtual std::unique_ptr<TFormPeer> CreateForm(TForm& form) = 0;
  virtual std::unique_ptr<TWindowPeer> CreateButton(TButton& button) = 0;
  virtual std::unique_ptr<TWindowPeer> CreateToolBar(TToolBar& toolBar) = 0;
  virtual std::unique_ptr<TMenuItemPeer> CreateMenuItem(TMenuItem& item) = 0;
  virtual std::unique_ptr<TMenuBarPeer> CreateMenuBar() = 0;
  // Runs `dialog` modally over the active window, centred on the screen; the answer, or mrCancel
  // when it was closed from its frame.
  virtual TModalResult ShowMessageDialog(const TMessageDialog& dialog) = 0;
};
TBackend& Backend();
