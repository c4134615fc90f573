// The Win32 back end's own classes: a peer per native window, the canvas on a device context,
// and the conversions between the toolkit's values and Windows' (private to this back end).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <windows.h>

#include "toolkit/backend.h"

// The window class of the forms' top-level windows.
inline constexpr wchar_t kFormClass[] = L"ZorvankaForm";

// Code page 1251 text as Windows' wide characters (the same letters whatever the system's code page).
std::wstring ToWide(const String& text);
COLORREF ToColorRef(TColor color);
// A font as GDI makes it; the caller deletes it.
HFONT CreateGdiFont(const TFont& font);
// A key press as the toolkit's keyboard rules see it (for WM_KEYDOWN and WM_SYSKEYDOWN).
TKeyPress ToKeyPress(const MSG& message);
// The hidden window that holds child windows while they have no parent.
HWND ParkingWindow();
HINSTANCE Instance();
// Registers a window class of this program (once a name; later calls do nothing).
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background = nullptr);
// The program's icon from the executable's resources, at the size of the system metric `metric`
// (SM_CXICON or SM_CXSMICON); shared, never destroyed.
HICON ProgramIcon(int metric);

// The toolkit's canvas on a device context.
class GdiCanvas : public TCanvas {
 public:
  explicit GdiCanvas(HDC dc) : dc_(dc) {}
  void FillRect(const TRect& rect, TColor color) override;
  void DrawLine(int x1, int y1, int x2, int y2, TColor color) override;
  void DrawBitmap(int x, int y, const TRgbImage& bitmap) override;
  void SetClipRect(const TRect& rect) override;
  void ResetClip() override;

 private:
  HDC dc_;
};

// Answers WM_PAINT: `paint` draws on the window's canvas.
void PaintWindow(HWND window, const std::function<void(TCanvas&)>& paint);

// A native window of a form or of one of its controls; the peer owns it.
class Win32WindowPeer : public virtual TWindowPeer {
 public:
  explicit Win32WindowPeer(HWND window) : window_(window) {}
  ~Win32WindowPeer() override;
  HWND Window() const { return window_; }

  void SetVisible(bool visible) override;
  void SetFont(const TFont& font) override;
  void SetFocus(TFocusReason reason) override;
  bool HasFocus() const override;
  void Invalidate(const TRect& rect) override;

 protected:
  // A form's title, a button's caption.
  void SetNativeText(const String& text);
  HWND window_;
  HFONT font_ = nullptr;
};

// A control's child window inside a form.
class Win32ControlPeer : public Win32WindowPeer, public virtual TControlPeer {
 public:
  using Win32WindowPeer::Win32WindowPeer;
  void SetParent(TWindowPeer* parent) override;
  void SetBounds(const TRect& bounds) override;
};

// The form: a top-level window whose client area the form paints, with the menu above it.
class Win32FormPeer : public Win32WindowPeer, public TFormPeer {
 public:
  explicit Win32FormPeer(TFormEvents& form);
  ~Win32FormPeer() override;
  // Where the window's reports go.
  TFormEvents& Events() const { return form_; }

  void SetText(const String& text) override { SetNativeText(text); }
  void SetVisible(bool visible) override;
  void SetFocus(TFocusReason) override { ::SetFocus(window_); }
  bool HasFocus() const override { return GetFocus() == window_; }
  void SetClientSize(int width, int height) override;
  void SetFrame(const TFrame& frame) override;
  void SetFramePosition(int left, int top) override;
  void SetIcon(TIconDrawing icon) override;
  void SetMenu(TMenuBarPeer* menu) override;
  // Creates the application window that stands for the program on the task bar.
  void CreateTaskBarEntry(const String& name) override;
  bool Active() const override;
  void Close() override { PostMessageW(window_, WM_CLOSE, 0, 0); }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);

 private:
  void Place();
  TFormEvents& form_;
  DWORD style_ = WS_OVERLAPPEDWINDOW;
  int clientWidth_ = 0, clientHeight_ = 0, left_ = 0, top_ = 0;
  bool shown_ = false;
  HMENU menu_ = nullptr;
  HWND application_ = nullptr;  // the owner that stands for the program on the task bar
};

class Win32ButtonPeer : public Win32ControlPeer, public TButtonPeer {
 public:
  explicit Win32ButtonPeer(TButtonEvents& button);
  // Where the button's presses go.
  TButtonEvents& Events() const { return button_; }
  // Windows takes the access key as "&" marks.
  void SetText(const TCaption& caption) override { SetNativeText(caption.Marked()); }
  void SetDefault(bool isDefault) override;
  static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR data);

 private:
  TButtonEvents& button_;
};

class Win32ToolBarPeer : public Win32ControlPeer, public TToolBarPeer {
 public:
  explicit Win32ToolBarPeer(TPaintEvents& toolBar);
  // The window's text, which it never draws: the name Windows' accessibility gives it.
  void SetName(const String& name) override { SetNativeText(name); }
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);

 private:
  TPaintEvents& toolBar_;
};

class Win32MenuBarPeer;

// Menus are built as Windows menus when a form takes them (the whole tree is known by then); a
// caption changed later is changed in the built menu.
class Win32MenuItemPeer : public TMenuItemPeer {
 public:
  explicit Win32MenuItemPeer(TMenuItemEvents& item);
  ~Win32MenuItemPeer() override;
  void SetCaption(const TCaption& caption) override;
  void Add(TMenuItemPeer* item) override { items_.push_back(static_cast<Win32MenuItemPeer*>(item)); }
  // Appends this item (with its submenu, if it has entries) to `menu`, a menu of `bar`.
  void AppendTo(HMENU menu, const Win32MenuBarPeer& bar);
  // The item a WM_COMMAND names, or null.
  static Win32MenuItemPeer* FromCommand(WORD id);
  // Where the item's choice goes.
  TMenuItemEvents& Events() const { return item_; }

 private:
  TMenuItemEvents& item_;
  String caption_;
  WORD id_;
  std::vector<Win32MenuItemPeer*> items_;
  // Where the item was last built: its menu, its place there, and the bar of that menu.
  HMENU menu_ = nullptr;
  UINT position_ = 0;
  const Win32MenuBarPeer* bar_ = nullptr;
};

class Win32MenuBarPeer : public TMenuBarPeer {
 public:
  void Add(TMenuItemPeer* item) override { items_.push_back(static_cast<Win32MenuItemPeer*>(item)); }
  // The menu for `window`'s menu bar.
  HMENU Build(HWND window);
  HWND Window() const { return window_; }

 private:
  std::vector<Win32MenuItemPeer*> items_;
  HWND window_ = nullptr;
};

// The modal message dialog (dialog.cpp): runs `layout` modally over `owner` (null: none); the answer.
TModalResult RunMessageDialog(const TDialogLayout& layout, const TDialogEvents& events, HWND owner);
// What the dialog draws, measured as it draws it.
TSize MessageTextSize(const std::vector<String>& lines, int wrapWidth);
TSize MessageButtonSize(const TCaption& caption);
