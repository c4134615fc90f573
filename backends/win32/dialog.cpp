// The modal message dialog on Win32: a dialog of the system's dialog class, made from a template
// in memory, with its STATIC text and BUTTON windows where the toolkit's layout puts them, in the
// system's message-box font, centred on the screen, run in a loop of its own while its owner is
// disabled. The text is measured by drawing it as the dialog
// draws it, so what is drawn always fits the box it was measured for.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "runtime/arithmetic.h"
#include "backends/win32/win32_backend.h"

namespace {

// The message font at the screen's density (the program is DPI aware, so the system scales it).
HFONT CreateMessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

// The text as the STATIC window holds it: the lines joined by CR LF.
std::wstring DialogText(const std::vector<String>& lines) {
  std::wstring wide;
  for (std::size_t i = 0; i < lines.size(); ++i) wide += (i ? L"\r\n" : L"") + ToWide(lines[i]);
  return wide;
}

// Draws `text` (lines joined by CR LF) into `box` on `dc` in the font selected there: left-aligned,
// leading spaces kept, a new line at each CR LF, and where `wrapWidth` > 0 also at word breaks to
// that width. Nothing is clipped to `box`.
void DrawDialogText(HDC dc, const std::wstring& text, RECT box, int wrapWidth) {
  UINT format = DT_LEFT | DT_TOP | DT_NOPREFIX | DT_EXPANDTABS | DT_NOCLIP;
  if (wrapWidth > 0) format |= DT_WORDBREAK, box.right = box.left + wrapWidth;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format);
}

// The size of the text as DrawDialogText draws it, found by drawing it: GDI's measure of a text
// and its drawing need not agree (Wine draws Cyrillic a few pixels wider than it measures), so
// the box takes whatever the drawing inks, and nothing is cut off.
TSize DrawnTextSize(HDC dc, const std::wstring& text, int wrapWidth) {
  UINT format = DT_LEFT | DT_TOP | DT_NOPREFIX | DT_EXPANDTABS | DT_CALCRECT;
  RECT measured{0, 0, wrapWidth, 0};
  if (wrapWidth > 0) format |= DT_WORDBREAK;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format);
  TSize size{static_cast<int>(measured.right), static_cast<int>(measured.bottom)};
  // Draw it on white with room to spare, and take the last column that is not white.
  const int width = size.Width + size.Height + 64, height = size.Height + 8;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HDC memory = CreateCompatibleDC(dc);
  if (!bitmap || !memory || !bits) {
    if (memory) DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
    return size;
  }
  const HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  const HGDIOBJ oldFont = SelectObject(memory, GetCurrentObject(dc, OBJ_FONT));
  const RECT all{0, 0, width, height};
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(memory, RGB(0, 0, 0));
  SetBkMode(memory, TRANSPARENT);
  DrawDialogText(memory, text, all, wrapWidth);
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  for (int x = width - 1; x >= size.Width; --x) {
    bool inked = false;
    for (int y = 0; y < height && !inked; ++y) inked = (pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF;
    if (inked) {
      size.Width = x + 1;
      break;
    }
  }
  SelectObject(memory, oldFont);
  SelectObject(memory, oldBitmap);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return size;
}

// A size measured on the screen in the message font.
template <class Measure>
TSize MeasureInMessageFont(Measure measure) {
  const HDC screen = GetDC(nullptr);
  const HFONT font = CreateMessageFont();
  const HGDIOBJ old = SelectObject(screen, font);
  const TSize size = measure(screen);
  SelectObject(screen, old);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  return size;
}

int Scaled(int pixels) { return MulDivRound(pixels, Backend().ScreenPixelsPerInch(), 96); }

struct Running {
  Running(const TDialogLayout& l, const TDialogEvents& e) : layout(l), events(e), lines(DialogText(l.Lines)) {}
  const TDialogLayout& layout;
  const TDialogEvents& events;
  const std::wstring lines;  // the text as the STATIC window holds it and the dialog draws it
  HWND window = nullptr, text = nullptr;
  std::vector<HWND> buttons;
  HFONT font = nullptr;
  TModalResult answer = mrNone;
};
// The dialog that is open. A dialog opened from inside another's loop saves the outer one and
// puts it back when it closes.
Running* running = nullptr;

// The controls' identifiers: the text's, then the buttons' from kFirstButton on (clear of IDOK and
// IDCANCEL, which the dialog manager sends of its own accord).
constexpr WORD kTextId = 100, kFirstButton = 101;

// A dialog template in memory, as the system's dialog class reads it: the dialog with its title,
// then a STATIC for the text and a BUTTON for each button, each in its own DWORD-aligned record.
// Sizes are left at 0: the template speaks in dialog units, the layout in pixels, so the dialog
// places its windows itself when it starts (WM_INITDIALOG).
class DialogTemplate {
 public:
  DialogTemplate(const std::wstring& title, DWORD style, int items) {
    Align();
    Put(style), Put(DWORD{0});  // DLGTEMPLATE: style, extended style,
    Put(static_cast<WORD>(items)), Put(short{0}), Put(short{0}), Put(short{0}), Put(short{0});  // items, x, y, cx, cy
    Put(WORD{0}), Put(WORD{0}), String(title);  // no menu, the dialog class, the title
  }
  // An item of the predefined class `atom` (0x0080 BUTTON, 0x0082 STATIC).
  void Item(WORD atom, WORD id, DWORD style, const std::wstring& text) {
    Align();
    Put(style | WS_CHILD | WS_VISIBLE), Put(DWORD{0});  // DLGITEMTEMPLATE: style, extended style,
    Put(short{0}), Put(short{0}), Put(short{0}), Put(short{0}), Put(id);  // x, y, cx, cy, id
    Put(WORD{0xFFFF}), Put(atom), String(text), Put(WORD{0});  // class, title, no creation data
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  template <class T>
  void Put(T value) {
    static_assert(sizeof(T) % sizeof(WORD) == 0);
    WORD parts[sizeof(T) / sizeof(WORD)];
    std::memcpy(parts, &value, sizeof value);
    words_.insert(words_.end(), std::begin(parts), std::end(parts));
  }
  void String(const std::wstring& text) {
    for (wchar_t c : text) Put(static_cast<WORD>(c));
    Put(WORD{0});
  }
  void Align() {
    if (words_.size() % 2) words_.push_back(0);
  }
  std::vector<WORD> words_;  // WORD-aligned by its type, DWORD-aligned where a record starts
};

int Focused(const Running& dialog) {
  const auto found = std::find(dialog.buttons.begin(), dialog.buttons.end(), GetFocus());
  return found == dialog.buttons.end() ? -1 : static_cast<int>(found - dialog.buttons.begin());
}

// The default button's look where the toolkit says, for button `focused` (-1: none) holding the focus.
void MarkDefault(Running& dialog, int focused) {
  const int byDefault = dialog.events.DefaultButton(focused);
  for (std::size_t i = 0; i < dialog.buttons.size(); ++i)
    SendMessageW(dialog.buttons[i], BM_SETSTYLE, static_cast<int>(i) == byDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// The focus to button `index`, and the default button's look where the toolkit says.
void FocusButton(Running& dialog, int index) {
  MarkDefault(dialog, index);
  SetFocus(dialog.buttons[static_cast<std::size_t>(index)]);
}

// Places the dialog's windows in pixels where the layout says, in the message font, and the
// dialog centred on the screen.
void PlaceWindows(Running& dialog) {
  const TDialogLayout& layout = dialog.layout;
  RECT frame{0, 0, layout.Client.Width, layout.Client.Height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(dialog.window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(dialog.window, GWL_EXSTYLE)));
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  SetWindowPos(dialog.window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  const auto place = [&dialog](HWND control, const TRect& at) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(dialog.font), FALSE);
    SetWindowPos(control, nullptr, at.Left, at.Top, at.Width(), at.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  };
  dialog.text = GetDlgItem(dialog.window, kTextId);
  place(dialog.text, layout.TextBounds);
  for (std::size_t i = 0; i < layout.Buttons.size(); ++i) {
    dialog.buttons.push_back(GetDlgItem(dialog.window, kFirstButton + static_cast<int>(i)));
    place(dialog.buttons.back(), layout.Buttons[i].Bounds);
  }
}

INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_INITDIALOG) {
    running->window = window;
    PlaceWindows(*running);
    if (!running->buttons.empty()) FocusButton(*running, 0);
    return FALSE;  // the focus is set
  }
  if (!running || window != running->window) return FALSE;
  switch (message) {
    case WM_CLOSE:  // close box, system menu, Alt+F4
      running->answer = mrCancel;
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(w) == BN_CLICKED && LOWORD(w) >= kFirstButton && LOWORD(w) < kFirstButton + running->buttons.size())
        running->answer = running->layout.Buttons[LOWORD(w) - kFirstButton].Result;
      return TRUE;
    case WM_ACTIVATE:
      // The dialog class gives the focus back to the control that had it (its own handling,
      // which runs after this); the default button's look follows it.
      if (LOWORD(w) != WA_INACTIVE) PostMessageW(window, WM_APP, 0, 0);
      return FALSE;
    case WM_APP:
      MarkDefault(*running, Focused(*running));
      return TRUE;
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
      // New system colours: the face, the text and the buttons drawn again in them.
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      return FALSE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      if (item->hwndItem != running->text) return FALSE;
      FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
      const HGDIOBJ old = SelectObject(item->hDC, running->font);
      SetBkMode(item->hDC, TRANSPARENT);
      SetTextColor(item->hDC, GetSysColor(COLOR_WINDOWTEXT));
      DrawDialogText(item->hDC, running->lines, item->rcItem, running->layout.WrapWidth);
      SelectObject(item->hDC, old);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Whether `message` is a key for the open dialog, which has taken it.
bool MessageDialogKey(const MSG& message) {
  if (!running || (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)) return false;
  if (message.hwnd != running->window && !IsChild(running->window, message.hwnd)) return false;
  const TDialogAction action = running->events.KeyPressed(ToKeyPress(message), Focused(*running));
  if (action.What == TDialogAction::Answer) running->answer = static_cast<TModalResult>(action.Value);
  else if (action.What == TDialogAction::Focus) FocusButton(*running, action.Value);
  return action.What != TDialogAction::None;
}

}  // namespace

TSize MessageTextSize(const std::vector<String>& lines, int wrapWidth) {
  return MeasureInMessageFont([&](HDC dc) { return DrawnTextSize(dc, DialogText(lines), wrapWidth); });
}

// Windows' push buttons are 23 pixels high at 96 pixels per inch, and wider than their caption by
// a margin on either side.
TSize MessageButtonSize(const TCaption& caption) {
  return MeasureInMessageFont([&](HDC dc) {
    const std::wstring wide = ToWide(caption.Marked());
    RECT box{};
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &box, DT_SINGLELINE | DT_CALCRECT);
    return TSize{static_cast<int>(box.right - box.left) + Scaled(24),
                 std::max(static_cast<int>(box.bottom - box.top) + Scaled(10), Scaled(23))};
  });
}

TModalResult RunMessageDialog(const TDialogLayout& layout, const TDialogEvents& events, HWND owner) {
  Running state(layout, events);
  state.font = CreateMessageFont();
  // The system's dialog class, so that Windows' accessibility knows it for a dialog (and says
  // so, with its text, when it opens); a STATIC holds the text, so that it reads as the dialog's
  // text, and the dialog draws it (SS_OWNERDRAW) to draw it whole.
  DialogTemplate made(ToWide(layout.Title), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DS_MODALFRAME,
                      1 + static_cast<int>(layout.Buttons.size()));
  made.Item(0x0082, kTextId, SS_OWNERDRAW, state.lines);
  for (std::size_t i = 0; i < layout.Buttons.size(); ++i)
    made.Item(0x0080, static_cast<WORD>(kFirstButton + i), WS_TABSTOP | BS_PUSHBUTTON, ToWide(layout.Buttons[i].Caption.Marked()));

  Running* outer = running;
  running = &state;
  // Its own loop rather than the dialog manager's, so that every key goes to the toolkit's
  // rules first (the dialog manager's IsDialogMessage is never asked).
  if (!CreateDialogIndirectParamW(Instance(), made.Get(), owner, Procedure, 0)) {
    running = outer;
    DeleteObject(state.font);
    return mrCancel;
  }
  if (owner) EnableWindow(owner, FALSE);  // the owner takes no input meanwhile
  ShowWindow(state.window, SW_SHOWNORMAL);
  MSG message;
  bool quit = false;
  while (state.answer == mrNone) {
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
      quit = true;
      break;
    }
    if (MessageDialogKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The owner first, so that it becomes the active window again when the dialog goes.
  if (owner) EnableWindow(owner, TRUE);
  DestroyWindow(state.window);
  DeleteObject(state.font);
  running = outer;
  if (quit) PostQuitMessage(static_cast<int>(message.wParam));
  return quit ? mrCancel : state.answer;
}
