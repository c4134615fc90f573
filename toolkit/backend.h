// The one interface between the toolkit and a back end. Going down: the native windows (peers)
// that a back end makes for the toolkit's controls, the canvas they paint on, the screen, the
// message loop and the modal dialog. Going up: what those windows report (the *Events classes),
// which the toolkit implements. A back end includes this header and runtime only (the types
// named here come from graphics.h and runtime/text.h, which it includes); every setting and rule
// (the control tree, tab order, scaling, keyboard navigation, the focus kept per form, which
// button is drawn as the default, Space and Enter on a button, the captions' "&" marks, what is
// painted when a window appears, the dialog's layout and answers) lives above it, and a peer only
// does what the native window system must. A window system without native controls takes the
// toolkit's drawn ones (TDrawnBackend, the last part of this file: the drawn defaults) and
// supplies only surfaces, a canvas with text, the input and the loop. docs/porting.md writes a
// new back end step by step, from backends/null (every call stubbed), with the headless one
// (backends/headless: drawn surfaces in memory, driven by commands on stdin) as its worked
// example: the smallest that plays the whole game.
//
// What holds for the whole interface:
// - Text: every String handed down (a title, a caption, a font's name, a dialog's line) is code
//   page 1251; runtime/codepage.h gives its Unicode. Captions come parsed (TCaption).
// - Colours (TColor): one of the four system colours clBtnFace, clBtnShadow, clBtnHighlight and
//   clWindowText, a closed set that the back end gives its own values; anything else 0x00BBGGRR.
// - Fonts (TFont): a negative Height is the character height in pixels without internal leading,
//   a positive one the cell's; Style holds TFontStyle bits.
// - Pixels: every coordinate and size is in the window system's pixels, and the window system's
//   own scaling for dense screens must be off: the toolkit fits the layout to
//   ScreenPixelsPerInch itself.
// - The window font: the forms' font is "MS Sans Serif" at Height -11 (scaled with the screen's
//   density), whose "0" must measure 13 pixels high (LineHeight) or the toolkit scales the whole
//   layout by the height measured / 13. A window system without that face draws a stand-in of
//   the same metrics (the back end's own choice, said in its own header).
// - The order of the calls, for the program as it runs (app/main.cpp):
//     Initialize; then for each form CreateForm, SetVisible(false), SetFrame, SetFont, SetText,
//     SetFramePosition, SetClientSize, Invalidate, SetIcon, CreateMenuBar and CreateMenuItem
//     (with SetCaption and Add), SetMenu, and its controls (CreateButton, CreateToolBar, each then
//     SetParent, SetBounds, SetFont, SetVisible, SetText), LineHeight to fit the layout (more
//     SetBounds, SetFont, SetClientSize); ScreenPixelsPerInch whenever a control is made. For
//     the main form SetVisible(true) (the window's Shown comes before its first Paint: from
//     inside the call or from the loop), CreateTaskBarEntry, then Run, until a handler calls Quit
//     (the main form has reported Closed); Run returns once that handler does, the peers are
//     destroyed (controls before their form), then Finalize. Any of the peers' calls may come
//     again at any time in between, from the handlers; LineHeight, MessageTextSize and
//     MessageButtonSize at any time after Initialize.
// - Reports, and where they may come from: only from inside Run, ShowMessageDialog (its own loop
//   reports paints and the focus of the windows behind it), and these calls, which a window
//   system may answer at once: SetVisible (Shown, Activated, a button's FocusChanged), SetFocus
//   (FocusChanged, Activated), Close (Closed: at once, or later from the loop, as Win32 posts it).
//   Nothing else may report from inside a call: a change asks for painting (Invalidate, or the
//   back end's own need after SetClientSize, SetVisible, SetBounds) that comes later, through
//   Paint, once the loop gets to it. The toolkit takes every report from either place.
// - Starting: Initialize either starts the window system or, where it cannot (no display),
//   calls WindowSystemFailed with the reason, which prints it and ends the program with an error;
//   it must not abort, dump core or print more (tests/test_no_display.sh holds the Qt program to
//   this).
// - The keyboard focus: the toolkit moves it (SetFocus) for Tab, Shift+Tab, the arrows and the
//   form's activation, because every key pressed on a form reaches the form's rules first
//   (TFormEvents::KeyPressed): the window system's own focus traversal must not move it. A mouse
//   press gives the focus to a button and to the tool bar strip (the strip never takes it from
//   Tab: the toolkit passes over it). A window that is activated again gets the focus back from
//   the toolkit (TFormEvents::Activated), which keeps its own record of where it was: a back end
//   reports activation and the focus in whatever order its window system gives them. A focused control that is to be hidden hands the focus
//   to its form first (the form's SetFocus comes before the control's SetVisible(false)), so a
//   window system that would move it on to another control never gets to. F10, and Alt pressed and let go alone, give the
//   keyboard to the menu bar where the window system does not do it itself; the menu's keys are
//   then the back end's (or the system's) until it is left, and the focus returns where it was.
// - What a screen reader sees: each form's window named by its caption, and in it the controls
//   that show, each push button named by its caption (a hidden one is not there at all: the gap
//   is no button on the board), the tool bar strip by its caption; the menu bar and its entries; the dialog named by its title,
//   described by its text, with its buttons. The window system's accessibility does this where
//   it lists only the windows that show; where it would list hidden ones too (Qt), the back end
//   leaves them out.
// - The clocks: the program reads them through runtime (clock.h), not through a back end, which
//   has none to give (how the tests set them: docs/testing.md).
// - Building: a back end is the folder backends/NAME; its CMakeLists.txt makes the library
//   zv_backend (linking zv_toolkit and the system's libraries), which defines Backend() below.
//   -DZORVANKA_BACKEND=NAME chooses it: qt by default, win32 for the Windows cross-build, web
//   under emscripten (the top CMakeLists.txt sets the default for each), headless for windows in
//   memory driven by commands on stdin. tests/CMakeLists.txt builds each back end's own tests
//   (tests/NAME) and stops at a back end that has none.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "toolkit/graphics.h"

// A dialog's answer: which button closed it, or mrCancel when it was closed from its frame.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// A key press as the toolkit's keyboard rules see it; back ends translate their native keys.
// F10 and MenuKey (Alt pressed and let go with no other key between) are reported only by a back
// end that takes the drawn menu bar (below); a native menu bar takes them itself.
enum class TKey { Other, Tab, Left, Right, Up, Down, Escape, Return, Space, Letter, F10, MenuKey };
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

// A caption as a back end shows it (a push button's, a menu entry's, a dialog button's): the text,
// and the place in it of the letter that its access key underlines. The program writes captions
// with "&" before the access key and "&&" for an "&" (Parse); a back end whose window system takes
// them so (Win32, Qt) hands it Marked().
struct TCaption {
  String Text;
  int AccessKey = -1;  // an index into Text, or -1: no access key
  bool operator==(const TCaption&) const = default;
  // "&Yes" is {"Yes", 0}, "R&&D" {"R&D", -1}; a lone "&" at the end stays in the text. The
  // access key is the first "&"'s letter; a later single "&" is dropped.
  static TCaption Parse(const String& caption);
  // The access key's letter in upper case ('A' .. 'Z' for a Latin letter), or 0.
  char Key() const;
  // Back as "&" marks: "&" before the access key, "&&" for each "&" of the text.
  String Marked() const;
};

// ---- the canvas ----

// Where a back end has a window's face and its picture-like controls painted, in the window's
// client coordinates. Rectangles are half-open (Right and Bottom lie outside).
class TCanvas {
 public:
  virtual ~TCanvas() = default;
  virtual void FillRect(const TRect& rect, TColor color) = 0;
  // A one-pixel line from (x1, y1) to (x2, y2), both ends drawn; horizontal or vertical.
  virtual void DrawLine(int x1, int y1, int x2, int y2, TColor color) = 0;
  // `bitmap`'s top-left corner at (x, y), one pixel for each of its own. It always comes in
  // TPixelLayout::Xrgb32: a native-endian 32-bit word a pixel, 0xFFRRGGBB.
  virtual void DrawBitmap(int x, int y, const TRgbImage& bitmap) = 0;
  // Limits what follows to `rect` as well (within what the back end asked to repaint), until
  // ResetClip. Clip rectangles nest: each ResetClip takes back the last SetClipRect.
  virtual void SetClipRect(const TRect& rect) = 0;
  virtual void ResetClip() = 0;
};

// ---- what the native windows report (the toolkit implements these; they outlive the peers) ----

// A push button's window.
class TButtonEvents {
 public:
  // Pressed by the mouse (Space and Enter are the form's key rules: the button's window must not
  // press itself for a key).
  virtual void Clicked() = 0;
  // The button has taken (true) or lost (false) the keyboard focus, however it moved: SetFocus, a
  // click, the window's deactivation and activation.
  virtual void FocusChanged(bool focused) = 0;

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

// The keys a form's keyboard rules may take: KeyPressed takes no other, and none with Alt or
// Control held. A back end that must decide whether the window system's own action for a key
// happens before the toolkit has seen the key (the browser's, whose default actions are cancelled
// at once while the program reads the key later) keeps the system's action for every other key.
bool FormRulesMayTake(TKey key);

// A form's top-level window.
class TFormEvents : public TPaintEvents {
 public:
  // The window has been shown, or restored from minimised; `minimised` if it is still minimised.
  // Reported before the window is first painted, and again at every restore.
  virtual void Shown(bool minimised) = 0;
  // A key pressed on the form or on any control inside it, before the control sees it; whether
  // the form's keyboard rules took it (then the control must not see it).
  virtual bool KeyPressed(const TKeyPress& key) = 0;
  // The window has closed (by the program, its close box, Alt+F4 or the task bar).
  virtual void Closed() = 0;
  // The window has become the active one (true) or stopped being it (false), a dialog over it
  // included. The toolkit gives the focus back to the control it last knew focused at the
  // activation (SetFocus, from inside this call), whatever the window system did with it in
  // between; the window system's own return of the focus to the window itself must not follow it.
  virtual void Activated(bool active) = 0;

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

// A native window: a form's top-level window, or a control's inside it. A new one shows nowhere
// until SetVisible(true): the toolkit calls it once the window is set up (a control's once it
// has its parent, bounds and font).
class TWindowPeer {
 public:
  virtual ~TWindowPeer() = default;
  virtual void SetVisible(bool visible) = 0;
  // The font of the window's own text (a button's caption); the toolkit hands it down whenever
  // it changes, a parent's to the children that take it.
  virtual void SetFont(const TFont& font) = 0;
  // The window takes the keyboard focus (a form: its client area, no control inside it).
  virtual void SetFocus(TFocusReason reason) = 0;
  // The keyboard focus is on this window or on one inside it. The toolkit asks it of its controls
  // only, to find the focused one; a form's answer is not read.
  virtual bool HasFocus() const = 0;
  // Asks for the part `rect` of the client area to be painted again, through Paint once the
  // message loop gets to it.
  virtual void Invalidate(const TRect& rect) = 0;
};

// A control's window, inside a form's client area.
class TControlPeer : public virtual TWindowPeer {
 public:
  // Becomes a child of `parent`'s client area, on top of the children already there; null: none
  // (then it shows nowhere).
  virtual void SetParent(TWindowPeer* parent) = 0;
  // In the parent's client coordinates.
  virtual void SetBounds(const TRect& bounds) = 0;
};

// A push button's window.
class TButtonPeer : public virtual TControlPeer {
 public:
  // The caption.
  virtual void SetText(const TCaption& caption) = 0;
  // Drawn as the default button (the one Enter presses) or as a plain one; the toolkit draws the
  // focused button as the default.
  virtual void SetDefault(bool isDefault) = 0;
};

// The tool bar strip's window. Focused, it shows the window system's focus mark (the arrows stop
// there), which the back end draws over the face the toolkit paints.
class TToolBarPeer : public virtual TControlPeer {
 public:
  // The name a screen reader reads for the strip (its caption, which is never drawn).
  virtual void SetName(const String& name) = 0;
};

class TMenuItemPeer {
 public:
  virtual ~TMenuItemPeer() = default;
  // At any time, also once the bar is on a form: the entry shows the new caption from then on.
  virtual void SetCaption(const TCaption& caption) = 0;
  // Makes `item` the last entry of this item's submenu. The entries of a bar or a submenu are
  // destroyed before it is: a peer must not reach an entry it was given from its own destructor.
  virtual void Add(TMenuItemPeer* item) = 0;
  // For a harness (ToolkitState), where a back end that draws its menus knows it: where the entry
  // shows, in its form's client coordinates (empty: not said), and whether its submenu is open.
  virtual TRect Bounds() const { return {0, 0, 0, 0}; }
  virtual bool Open() const { return false; }
};

class TMenuBarPeer {
 public:
  virtual ~TMenuBarPeer() = default;
  // Makes `item` the last entry on the bar.
  virtual void Add(TMenuItemPeer* item) = 0;
};

// The program's icon, drawn at any size: size x size pixels (size >= 1), opaque, in
// TPixelLayout::Xrgb32. A back end asks for it at each size its window system shows (a title
// bar's at the device's own pixels, a task bar's, a switcher's), at any time while the form lives.
using TIconDrawing = TRgbImage (*)(int size);

struct TFrame {
  bool Sizeable, SystemMenu, Minimize, Maximize;
};

// A top-level window: the frame with its title bar, the menu bar, and the client area below it.
// It takes no parent, and its size and place come from SetClientSize and SetFramePosition.
class TFormPeer : public virtual TWindowPeer {
 public:
  // The title bar's text.
  virtual void SetText(const String& text) = 0;
  virtual void SetClientSize(int width, int height) = 0;
  virtual void SetFrame(const TFrame& frame) = 0;
  // Where the frame's outer corner goes on the screen (0 <= left, 0 <= top), where the window
  // system lets a program place its windows.
  virtual void SetFramePosition(int left, int top) = 0;
  // The window's icon (not null), drawn by `icon` at the sizes the back end asks for.
  virtual void SetIcon(TIconDrawing icon) = 0;
  // The menu bar above the client area (null: none). A form's bar is destroyed while it is still
  // the form's, just before the form's own peer (what a form owns goes first): the form's peer
  // must not reach it from its destructor.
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

// What a key does in an open dialog: nothing (then the key goes on as the window system would
// take it), answer, or move the focus to a button (then DefaultButton says which is drawn as the
// default).
struct TDialogAction {
  enum Kind { None, Answer, Focus } What = None;
  int Value = 0;  // the answer (a TModalResult), or the button that takes the focus
};

// A dialog as a back end shows it, in the client coordinates of its window.
struct TDialogLayout {
  struct Button {
    TCaption Caption;
    TRect Bounds;
    TModalResult Result;
  };
  String Title;
  std::vector<String> Lines;  // the text, line by line, leading spaces kept
  // The text's language as a BCP 47 tag ("ru"), or "" where it is not known: a back end whose
  // screen reader reads by language (the browser's) tells it.
  String Language;
  TRect TextBounds;  // the lines, left-aligned in the message font, one under the other
  int WrapWidth = 0;  // > 0: each also wrapped at word breaks to this width (TextBounds holds the result)
  TSize Client;
  std::vector<Button> Buttons;  // the first is the default and takes the focus first
};

class TDialogEvents {
 public:
  // What `key` does while button `focused` (-1: none) has the focus. Every key comes here first,
  // Space too (it presses the focused button): a button's window must not press itself for a key.
  virtual TDialogAction KeyPressed(const TKeyPress& key, int focused) const = 0;
  // The button drawn as the default while button `focused` (-1: none) has the focus. The back end
  // asks when the dialog opens and whenever its focus moves; this rule wins over the window
  // system's own (which, where it has one, agrees: Qt's dialogs draw the focused button so).
  virtual int DefaultButton(int focused) const = 0;

 protected:
  ~TDialogEvents() = default;
};

// ---- the back end ----

// One back end, chosen when the program is built (the function Backend() is defined by it). The
// toolkit calls it, and the peers report, on the one thread that runs the message loop.
class TBackend {
 public:
  virtual ~TBackend() = default;
  // Starts the window system with the program's own settings (once; nothing if already running),
  // or, where it cannot, calls WindowSystemFailed.
  virtual void Initialize() = 0;
  // Ends it again; the windows are gone by then.
  virtual void Finalize() = 0;
  // Runs the message loop until Quit.
  virtual void Run() = 0;
  // Ends the message loop once the handler that is running returns.
  virtual void Quit() = 0;
  // The screen's density; asked for each control made, also before Initialize where a program
  // makes controls without starting the window system (then 96 does).
  virtual int ScreenPixelsPerInch() const = 0;
  // The density the window system sizes its own controls for: the screen's where they grow with
  // it (Windows), 96 where they keep their sizes in pixels (Qt, with its own scaling off).
  virtual int ControlPixelsPerInch() const = 0;
  virtual TSize ScreenSize() const = 0;
  // The height of a line of text in `font`, in pixels, as the window system's text extent gives
  // it (the same for every text).
  virtual int LineHeight(const TFont& font) const = 0;
  // The size of `lines` in the system's message-box font, measured exactly as a dialog draws them:
  // unwrapped when wrapWidth is 0, else each wrapped at word breaks to that width.
  virtual TSize MessageTextSize(const std::vector<String>& lines, int wrapWidth) const = 0;
  // The natural size of a push button captioned `caption` in the system's message-box font.
  virtual TSize MessageButtonSize(const TCaption& caption) const = 0;
  // Whether a picture the program carries (`jpeg`, static data) is there to decode. Always, but in
  // a web page: there not until the page has fetched it (the site) and had it decoded (asked, it
  // begins, and has every window painted again when it is done). Asked when a picture view is
  // shown and when it is painted.
  virtual bool PictureArrived(std::span<const unsigned char> /*jpeg*/) const { return true; }
  // A picture the program carries (`jpeg`, arrived) decoded into `image` in the layout a canvas
  // draws (TPixelLayout::Xrgb32), as libjpeg-turbo's accurate integer inverse DCT decodes it;
  // false with a one-line `error` for damaged data. The desktop's back ends call
  // DecodeJpegPicture; a web page hands over what the browser's decoder made, where the page has
  // found that it gives those pixels, or else its own libjpeg-turbo.
  virtual bool DecodePicture(std::span<const unsigned char> jpeg, TRgbImage& image, std::string& error) const = 0;

  // The peers report to these (which outlive them).
  virtual std::unique_ptr<TFormPeer> CreateForm(TFormEvents& form) = 0;
  virtual std::unique_ptr<TButtonPeer> CreateButton(TButtonEvents& button) = 0;
  // The tool bar strip: a window whose face the toolkit paints; its caption is only its name.
  virtual std::unique_ptr<TToolBarPeer> CreateToolBar(TPaintEvents& toolBar) = 0;
  virtual std::unique_ptr<TMenuItemPeer> CreateMenuItem(TMenuItemEvents& item) = 0;
  virtual std::unique_ptr<TMenuBarPeer> CreateMenuBar() = 0;
  // Runs the dialog `layout` modally over `owner` (null: none), which takes no input meanwhile,
  // centred on the screen; the keys go to `events` first. The answer, or mrCancel when it was
  // closed from its frame (close box, system menu, Alt+F4).
  virtual TModalResult ShowMessageDialog(const TDialogLayout& layout, const TDialogEvents& events,
                                         TFormPeer* owner) = 0;
};
TBackend& Backend();

// libjpeg-turbo's decoding for DecodePicture: `jpeg` into `image` (Xrgb32) with the accurate
// integer inverse DCT. Defined by the toolkit (jpeg.cpp), for every back end that decodes with it.
bool DecodeJpegPicture(std::span<const unsigned char> jpeg, TRgbImage& image, std::string& error);

// The window system cannot start (`why`, one line: what is missing and what to do): prints
// "zorvanka: WHY" on stderr and ends the program at once with exit code 1, running no destructor
// (the window system may be half started). Called by Initialize, or from inside the window
// system's own start that it runs; defined by the toolkit, one place for every back end.
[[noreturn]] void WindowSystemFailed(const String& why);
// The display cannot be opened: WindowSystemFailed with the words every back end uses for it
// (tests/test_no_display.sh looks for "cannot open the display"), naming `display` (the value of
// DISPLAY or the system's like of it; empty: not set).
[[noreturn]] void DisplayUnavailable(const String& display);

// ---- the drawn defaults: a window system without native controls ----
//
// A back end whose window system has no push buttons, menus or dialogs of its own (a frame
// buffer, SDL, plain X11, a terminal of pixels; the headless one) derives from TDrawnBackend
// instead of TBackend. The toolkit then draws and runs, above a handful of primitives, everything
// TBackend would ask of it: every form's children composed on one surface (what is to be painted
// again, what a hidden or moved child leaves bare, the clipping), the push button (its face, the
// caption in the window font with its access key underlined, the focus mark, the default
// button's frame, the pressed look), the tool bar strip, the menu bar and its menus with their
// keys (F10 and Alt alone to the bar, the arrows, Enter, Esc, access keys, Alt+letter) and mouse,
// the message dialog (its wrapping in the message font, its drawing, keys and mouse), the focus,
// and the order of the reports (Shown before the first Paint, Activated after it). The back end
// supplies a surface per top-level window (TSurface), a canvas with text (TDrawnCanvas), the
// text's measures, the input and the loop; toolkit/drawn.cpp is the default implementation, the
// headless back end takes it, and backends/null is an empty one to start from.

// The canvas of a drawn back end: TCanvas, and text.
class TDrawnCanvas : public TCanvas {
 public:
  // One line of `text` (code page 1251) in `font` and `color`, its cell's top-left corner at
  // (x, y): the cell is TDrawnBackend::TextWidth(font, text) wide and LineHeight(font) high.
  virtual void DrawText(int x, int y, const String& text, const TFont& font, TColor color) = 0;
};

// What a surface reports: its raw input. The toolkit makes the rules of it.
class TSurfaceEvents {
 public:
  // Paints `area` (surface coordinates: what the window system itself lost, as an X11 Expose
  // says; empty where it keeps the pixels) and whatever the toolkit asked for since the last
  // Paint (TSurface::Invalidate), on a canvas for the whole surface.
  virtual void Paint(TDrawnCanvas& canvas, const TRect& area) = 0;
  // The surface has been mapped (or restored, `minimised` if it is still minimised).
  virtual void Shown(bool minimised) = 0;
  // The surface took (true) or lost (false) the keyboard: every key goes to the active one.
  virtual void Activated(bool active) = 0;
  // A key, as pressed (a letter by its key, whatever the layout; F10; MenuKey for Alt pressed and
  // let go alone). Alt+F4 is the window system's (CloseAsked), or TKey::Other with Alt.
  virtual void KeyPressed(const TKeyPress& key) = 0;
  // The primary mouse button pressed (down) or let go at (x, y), in surface coordinates.
  virtual void Mouse(int x, int y, bool down) = 0;
  // The user asked to close the surface (close box, Alt+F4, the task bar): the toolkit decides.
  virtual void CloseAsked() = 0;

 protected:
  ~TSurfaceEvents() = default;
};

// A top-level window of the window system, all of it the toolkit's to draw but its frame.
class TSurface {
 public:
  virtual ~TSurface() = default;
  virtual void SetTitle(const String& title) = 0;
  // The surface's size; the toolkit's form lies `clientTop` pixels below its top (under the
  // drawn menu bar): a harness that speaks of client coordinates (a screenshot, a click) adds it.
  virtual void SetSize(const TSize& size, int clientTop) = 0;
  virtual void SetFrame(const TFrame& frame) = 0;
  // Where the frame's outer corner goes on the screen, as TFormPeer::SetFramePosition.
  virtual void SetPosition(int left, int top) = 0;
  virtual void SetIcon(TIconDrawing icon) = 0;
  virtual void CreateTaskBarEntry(const String& name) = 0;
  // Mapped (then it becomes the active window and reports Shown, Activated and a Paint from the
  // loop) or unmapped (then the window under it becomes active).
  virtual void SetVisible(bool visible) = 0;
  virtual bool Active() const = 0;
  // Asks for a Paint from the loop (once for everything asked meanwhile).
  virtual void Invalidate(const TRect& rect) = 0;
};

// A back end without native controls: it implements the pure functions below (and TBackend's
// Initialize, Finalize, the screen's ScreenPixelsPerInch, ControlPixelsPerInch, ScreenSize and
// LineHeight); the toolkit implements the rest of TBackend on them (toolkit/drawn.cpp).
class TDrawnBackend : public TBackend {
 public:
  // A top-level window reporting to `events` (which outlives it): a form's, or, with an `owner`,
  // a modal dialog's over it (transient for it: no minimise or maximise box, centred where asked).
  virtual std::unique_ptr<TSurface> CreateSurface(TSurfaceEvents& events, TSurface* owner) = 0;
  // The width of `text` (code page 1251) in `font`, exactly as DrawText draws it.
  virtual int TextWidth(const TFont& font, const String& text) const = 0;
  // Dispatches the window system's events (each to its TSurfaceEvents) until done() is true, and
  // returns; done() changes only from inside a report, so it is asked after each. It also returns
  // when the window system ends (the display gone, a harness' input ended): then it returns at
  // once at every later call. It may be called from inside a report (the dialog's loop).
  virtual void Loop(const std::function<bool()>& done) = 0;
  // The message font, the dialog's and the menus': the window font's face at Height -11 scaled
  // from 96 pixels per inch to ControlPixelsPerInch.
  virtual TFont MessageFont() const;

  // The toolkit's, above those (the pictures decoded by libjpeg-turbo: DecodeJpegPicture).
  bool DecodePicture(std::span<const unsigned char> jpeg, TRgbImage& image, std::string& error) const override;
  void Run() override;
  void Quit() override;
  TSize MessageTextSize(const std::vector<String>& lines, int wrapWidth) const override;
  TSize MessageButtonSize(const TCaption& caption) const override;
  std::unique_ptr<TFormPeer> CreateForm(TFormEvents& form) override;
  std::unique_ptr<TButtonPeer> CreateButton(TButtonEvents& button) override;
  std::unique_ptr<TToolBarPeer> CreateToolBar(TPaintEvents& toolBar) override;
  std::unique_ptr<TMenuItemPeer> CreateMenuItem(TMenuItemEvents& item) override;
  std::unique_ptr<TMenuBarPeer> CreateMenuBar() override;
  TModalResult ShowMessageDialog(const TDialogLayout& layout, const TDialogEvents& events, TFormPeer* owner) override;
  // Quit was called and Run has not started again.
  bool Quitting() const { return quit_; }

 private:
  bool quit_ = false;
};

// ---- for harnesses ----

// The toolkit's windows as one line of JSON, for a harness' Player on any back end that forwards
// its request (the headless one's "state"): every form that is not closed (title, active,
// visible, frame position, client size, whether the form itself has the focus, its menu, its
// window controls with their kind, name, bounds, visibility, focus, a button's text, access key
// and default look, the strip's caption, its name for a screen reader), and the dialog the drawn controls show (title, lines, client size, its buttons with their
// bounds, focus and default look), or null (also where the window system's own dialog shows). On a drawn back end the menu's entries have their bounds too (client
// coordinates: the bar's lie above 0) and "open" says which menu shows. In zv_drawn (toolkit/
// state.cpp): a native back end that forwards the request links that library too.
String ToolkitState();
