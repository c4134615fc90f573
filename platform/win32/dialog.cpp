// The modal message dialog on Win32: a window of its own with a STATIC text and BUTTON windows,
// sized to them in the system's message-box font, centred on the screen, run in a nested loop
// while its owner is disabled.
#include <algorithm>

#include "platform/win32/win32_backend.h"

namespace {

constexpr wchar_t kDialogClass[] = L"ZorvankaDialog";
constexpr int kMargin = 16, kSpacing = 16, kButtonHeight = 23, kButtonGap = 8, kMinButtonWidth = 75;

struct Running {
  explicit Running(const TMessageDialog* d) : dialog(d) {}
  const TMessageDialog* dialog;
  HWND window = nullptr;
  std::vector<HWND> buttons;
  HFONT font = nullptr;
  TModalResult answer = mrNone;
};
Running* running = nullptr;  // the dialog that is open (they do not nest)

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (running && window == running->window) {
    if (message == WM_CLOSE) {  // close box, system menu, Alt+F4
      running->answer = mrCancel;
      return 0;
    }
    if (message == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
      const auto found = std::find(running->buttons.begin(), running->buttons.end(), reinterpret_cast<HWND>(l));
      if (found != running->buttons.end())
        running->answer = running->dialog->Buttons()[static_cast<std::size_t>(found - running->buttons.begin())].Result;
      return 0;
    }
  }
  return DefWindowProcW(window, message, w, l);
}

int Focused(const Running& dialog) {
  const auto found = std::find(dialog.buttons.begin(), dialog.buttons.end(), GetFocus());
  return found == dialog.buttons.end() ? -1 : static_cast<int>(found - dialog.buttons.begin());
}

// The focused button is the default one.
void FocusButton(Running& dialog, int index) {
  for (std::size_t i = 0; i < dialog.buttons.size(); ++i)
    SendMessageW(dialog.buttons[i], BM_SETSTYLE, static_cast<int>(i) == index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  SetFocus(dialog.buttons[static_cast<std::size_t>(index)]);
}

// Whether `message` is a key for the open dialog, which has taken it.
bool MessageDialogKey(const MSG& message) {
  if (!running || (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)) return false;
  if (message.hwnd != running->window && !IsChild(running->window, message.hwnd)) return false;
  const TKeyPress key = ToKeyPress(message);
  const int focused = Focused(*running);
  const int n = static_cast<int>(running->buttons.size());
  if (n > 0 && key.Key == TKey::Tab && !key.Alt && !key.Control) {
    FocusButton(*running, StepRound(focused < 0 ? 0 : focused, key.Shift ? -1 : 1, n));
    return true;
  }
  if (focused >= 0 && key.Key == TKey::Return && !key.Alt && !key.Control && !key.Shift) {
    running->answer = running->dialog->Buttons()[static_cast<std::size_t>(focused)].Result;
    return true;
  }
  const TMessageDialog::Action action = running->dialog->KeyDown(key, focused);
  if (action.What == TMessageDialog::Action::Answer) running->answer = static_cast<TModalResult>(action.Value);
  else if (action.What == TMessageDialog::Action::Focus) FocusButton(*running, action.Value);
  return action.What != TMessageDialog::Action::None;
}

}  // namespace

TModalResult RunMessageDialog(const TMessageDialog& dialog, HWND owner) {
  RegisterWindowClass(kDialogClass, Procedure, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));

  Running state(&dialog);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  state.font = CreateFontIndirectW(&metrics.lfMessageFont);

  // The text: its lines as they are (leading spaces kept), wrapped only past half the screen.
  std::wstring text;
  for (std::size_t i = 0; i < dialog.Lines().size(); ++i) text += (i ? L"\r\n" : L"") + ToWide(dialog.Lines()[i]);
  const HDC screen = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(screen, state.font);
  const int limit = GetSystemMetrics(SM_CXSCREEN) / 2;
  RECT textBox{0, 0, limit, 0};
  UINT format = DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS;
  DrawTextW(screen, text.c_str(), -1, &textBox, format | DT_CALCRECT);
  if (textBox.right > limit) {
    format |= DT_WORDBREAK;
    textBox = {0, 0, limit, 0};
    DrawTextW(screen, text.c_str(), -1, &textBox, format | DT_CALCRECT);
  }
  int buttonWidth = kMinButtonWidth;
  for (const TMessageDialog::Button& button : dialog.Buttons()) {
    const std::wstring caption = ToWide(button.Caption);
    RECT box{};
    DrawTextW(screen, caption.c_str(), -1, &box, DT_SINGLELINE | DT_CALCRECT);
    buttonWidth = std::max<int>(buttonWidth, box.right + 24);
  }
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);

  const int count = static_cast<int>(dialog.Buttons().size());
  const int rowWidth = count * buttonWidth + std::max(0, count - 1) * kButtonGap;
  const int clientWidth = std::max<int>(textBox.right, rowWidth) + 2 * kMargin;
  const int clientHeight = kMargin + textBox.bottom + kSpacing + kButtonHeight + 12;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME;
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

  state.window = CreateWindowExW(exStyle, kDialogClass, ToWide(dialog.Title()).c_str(), style, left, top, width, height,
                                 owner, nullptr, Instance(), nullptr);
  const HWND label = CreateWindowExW(0, L"STATIC", text.c_str(),
                                     WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | (format & DT_WORDBREAK ? 0 : SS_LEFTNOWORDWRAP),
                                     kMargin, kMargin, textBox.right, textBox.bottom, state.window, nullptr, Instance(), nullptr);
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  int x = (clientWidth - rowWidth) / 2;
  for (const TMessageDialog::Button& button : dialog.Buttons()) {
    const HWND native = CreateWindowExW(0, L"BUTTON", ToWide(button.Caption).c_str(),
                                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x, kMargin + textBox.bottom + kSpacing,
                                        buttonWidth, kButtonHeight, state.window, nullptr, Instance(), nullptr);
    SendMessageW(native, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    state.buttons.push_back(native);
    x += buttonWidth + kButtonGap;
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
