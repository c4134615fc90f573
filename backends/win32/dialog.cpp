// The modal message dialog on Win32: a window of its own with the text and BUTTON windows where
// the toolkit's layout puts them, in the system's message-box font, centred on the screen, run in
// a nested loop while its owner is disabled. The text is measured by drawing it as the dialog
// draws it, so what is drawn always fits the box it was measured for.
#include <algorithm>

#include "runtime/arithmetic.h"
#include "backends/win32/win32_backend.h"

namespace {

constexpr wchar_t kDialogClass[] = L"ZorvankaDialog";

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

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (running && window == running->window) {
    switch (message) {
      case WM_CLOSE:  // close box, system menu, Alt+F4
        running->answer = mrCancel;
        return 0;
      case WM_COMMAND:
        if (HIWORD(w) == BN_CLICKED) {
          const auto found = std::find(running->buttons.begin(), running->buttons.end(), reinterpret_cast<HWND>(l));
          if (found != running->buttons.end())
            running->answer = running->layout.Buttons[static_cast<std::size_t>(found - running->buttons.begin())].Result;
        }
        return 0;
      case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
        if (item->hwndItem != running->text) break;
        FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
        const HGDIOBJ old = SelectObject(item->hDC, running->font);
        SetBkMode(item->hDC, TRANSPARENT);
        SetTextColor(item->hDC, GetSysColor(COLOR_WINDOWTEXT));
        DrawDialogText(item->hDC, running->lines, item->rcItem, running->layout.WrapWidth);
        SelectObject(item->hDC, old);
        return TRUE;
      }
      default:
        break;
    }
  }
  return DefWindowProcW(window, message, w, l);
}

int Focused(const Running& dialog) {
  const auto found = std::find(dialog.buttons.begin(), dialog.buttons.end(), GetFocus());
  return found == dialog.buttons.end() ? -1 : static_cast<int>(found - dialog.buttons.begin());
}

// The focus to button `index`, and the default button's look where the toolkit says.
void FocusButton(Running& dialog, int index) {
  const int byDefault = dialog.events.DefaultButton(index);
  for (std::size_t i = 0; i < dialog.buttons.size(); ++i)
    SendMessageW(dialog.buttons[i], BM_SETSTYLE, static_cast<int>(i) == byDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  SetFocus(dialog.buttons[static_cast<std::size_t>(index)]);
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
  RegisterWindowClass(kDialogClass, Procedure, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));

  Running state(layout, events);
  state.font = CreateMessageFont();
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME;
  RECT frame{0, 0, layout.Client.Width, layout.Client.Height};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

  state.window = CreateWindowExW(exStyle, kDialogClass, ToWide(layout.Title).c_str(), style, left, top, width, height,
                                 owner, nullptr, Instance(), nullptr);
  // A STATIC window holds the text, so that it reads as the dialog's text; the dialog draws it.
  const TRect& box = layout.TextBounds;
  state.text = CreateWindowExW(0, L"STATIC", state.lines.c_str(), WS_CHILD | WS_VISIBLE | SS_OWNERDRAW,
                               box.Left, box.Top, box.Width(), box.Height(), state.window, nullptr, Instance(), nullptr);
  SendMessageW(state.text, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  for (const TDialogLayout::Button& button : layout.Buttons) {
    const TRect& at = button.Bounds;
    const HWND native = CreateWindowExW(0, L"BUTTON", ToWide(button.Caption.Marked()).c_str(),
                                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, at.Left, at.Top, at.Width(),
                                        at.Height(), state.window, nullptr, Instance(), nullptr);
    SendMessageW(native, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    state.buttons.push_back(native);
  }

  Running* outer = running;
  running = &state;
  if (owner) EnableWindow(owner, FALSE);  // the owner takes no input meanwhile
  ShowWindow(state.window, SW_SHOWNORMAL);
  if (!state.buttons.empty()) FocusButton(state, 0);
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
