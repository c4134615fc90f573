// The Win32 back end: the window classes, the screen, the message loop (which gives the forms'
// keyboard rules their keys first), and the peers it makes for the toolkit.

#include <cstdio>
#include <cstdlib>

#include "platform/win32/win32_backend.h"

#include <commctrl.h>

#include <cwchar>

// Test builds only (test_clock.cpp): the wall clock that the harness names.
void TakeTestClockFromEnvironment();

namespace {
HWND parking = nullptr;

// A key on a window of one of our forms: the form's rules first (Tab, the arrows), then Enter on
// a push button presses it as Space does.
bool FormKey(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  const HWND root = GetAncestor(message.hwnd, GA_ROOT);
  auto* peer = root ? reinterpret_cast<Win32FormPeer*>(GetWindowLongPtrW(root, GWLP_USERDATA)) : nullptr;
  wchar_t name[32] = L"";
  if (!peer || !GetClassNameW(root, name, 32) || std::wcscmp(name, kFormClass) != 0) return false;
  const TKeyPress key = ToKeyPress(message);
  if (peer->Form().KeyDown(key)) return true;
  if (key.Key == TKey::Return && !key.Alt && !key.Control && message.hwnd != root &&
      GetClassNameW(message.hwnd, name, 32) && std::wcscmp(name, L"Button") == 0) {
    SendMessageW(message.hwnd, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

class Win32Backend : public TBackend {
 public:
  void Initialize() override {
    if (parking) return;
    // The layout is fitted to the screen's real pixel density: Windows must not scale it again.
    SetProcessDPIAware();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterWindowClass(L"ZorvankaParking", DefWindowProcW);
    parking = CreateWindowExW(0, L"ZorvankaParking", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, Instance(), nullptr);
#ifdef ZORVANKA_TEST_CLOCK
    TakeTestClockFromEnvironment();
#endif
  }

  void Finalize() override {
    if (parking) DestroyWindow(parking);
    parking = nullptr;
  }

  void Run() override {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (FormKey(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  int ScreenPixelsPerInch() const override {
    const HDC screen = GetDC(nullptr);
    const int ppi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return ppi;
  }

  int TextHeight(const TFont& font, const String& text) const override {
    const HDC screen = GetDC(nullptr);
    const HFONT made = CreateGdiFont(font);
    const HGDIOBJ old = SelectObject(screen, made);
    const std::wstring wide = ToWide(text);
    SIZE size{};
    GetTextExtentPoint32W(screen, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(screen, old);
    DeleteObject(made);
    ReleaseDC(nullptr, screen);
    return size.cy;
  }

  std::unique_ptr<TFormPeer> CreateForm(TForm& form) override { return std::make_unique<Win32FormPeer>(form); }
  std::unique_ptr<TWindowPeer> CreateButton(TButton& button) override { return std::make_unique<Win32ButtonPeer>(button); }
  std::unique_ptr<TWindowPeer> CreateToolBar(TToolBar& toolBar) override {
    return std::make_unique<Win32ToolBarPeer>(toolBar);
  }
  std::unique_ptr<TMenuItemPeer> CreateMenuItem(TMenuItem& item) override {
    return std::make_unique<Win32MenuItemPeer>(item);
  }
  std::unique_ptr<TMenuBarPeer> CreateMenuBar() override { return std::make_unique<Win32MenuBarPeer>(); }

  TModalResult ShowMessageDialog(const TMessageDialog& dialog) override {
    HWND owner = GetActiveWindow();
    if (!owner && Application->MainForm()) owner = static_cast<Win32FormPeer*>(Application->MainForm()->Peer())->Window();
    return RunMessageDialog(dialog, owner);
  }
};
}  // namespace

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

HICON ProgramIcon() { return LoadIconW(Instance(), MAKEINTRESOURCEW(1)); }

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background) {
  WNDCLASSEXW type{};
  if (GetClassInfoExW(Instance(), name, &type)) return;
  type.cbSize = sizeof type;
  type.lpfnWndProc = procedure;
  type.hInstance = Instance();
  type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  type.hIcon = ProgramIcon();
  type.hbrBackground = background;
  type.lpszClassName = name;
  RegisterClassExW(&type);
}

HWND ParkingWindow() {
  if (!parking) Backend().Initialize();
  return parking;
}

TBackend& Backend() {
  static Win32Backend backend;
  return backend;
}
