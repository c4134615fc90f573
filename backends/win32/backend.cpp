// The Win32 back end: the window classes, the screen, the message loop (which gives the forms'
// keyboard rules their keys first), and the peers it makes for the toolkit.

#include <cstdio>
#include <cstdlib>

#include "backends/win32/win32_backend.h"

#include <commctrl.h>

#include <cwchar>
#include <string>

namespace {
HWND parking = nullptr;

// A key on a window of one of our forms goes to the form's keyboard rules first.
bool FormKey(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  const HWND root = GetAncestor(message.hwnd, GA_ROOT);
  auto* peer = root ? reinterpret_cast<Win32FormPeer*>(GetWindowLongPtrW(root, GWLP_USERDATA)) : nullptr;
  wchar_t name[32] = L"";
  if (!peer || !GetClassNameW(root, name, 32) || std::wcscmp(name, kFormClass) != 0) return false;
  return peer->Events().KeyPressed(ToKeyPress(message));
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
    if (!parking) WindowSystemFailed("cannot create a window (error " + std::to_string(GetLastError()) + ")");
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

  void Quit() override { PostQuitMessage(0); }

  int ScreenPixelsPerInch() const override {
    const HDC screen = GetDC(nullptr);
    const int ppi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return ppi;
  }

  // The program is DPI aware: Windows draws its controls for the screen's own density.
  int ControlPixelsPerInch() const override { return ScreenPixelsPerInch(); }

  TSize ScreenSize() const override { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }
  bool DecodePicture(std::span<const unsigned char> jpeg, TRgbImage& image, std::string& error) const override {
    return DecodeJpegPicture(jpeg, image, error);
  }

  // GDI's text extent is as high as the font's cell, whatever the text.
  int LineHeight(const TFont& font) const override {
    const HDC screen = GetDC(nullptr);
    const HFONT made = CreateGdiFont(font);
    const HGDIOBJ old = SelectObject(screen, made);
    SIZE size{};
    GetTextExtentPoint32W(screen, L"0", 1, &size);
    SelectObject(screen, old);
    DeleteObject(made);
    ReleaseDC(nullptr, screen);
    return size.cy;
  }

  TSize MessageTextSize(const std::vector<String>& lines, int wrapWidth) const override {
    return ::MessageTextSize(lines, wrapWidth);
  }
  TSize MessageButtonSize(const TCaption& caption) const override { return ::MessageButtonSize(caption); }

  std::unique_ptr<TFormPeer> CreateForm(TFormEvents& form) override { return std::make_unique<Win32FormPeer>(form); }
  std::unique_ptr<TButtonPeer> CreateButton(TButtonEvents& button) override {
    return std::make_unique<Win32ButtonPeer>(button);
  }
  std::unique_ptr<TToolBarPeer> CreateToolBar(TPaintEvents& toolBar) override {
    return std::make_unique<Win32ToolBarPeer>(toolBar);
  }
  std::unique_ptr<TMenuItemPeer> CreateMenuItem(TMenuItemEvents& item) override {
    return std::make_unique<Win32MenuItemPeer>(item);
  }
  std::unique_ptr<TMenuBarPeer> CreateMenuBar() override { return std::make_unique<Win32MenuBarPeer>(); }

  TModalResult ShowMessageDialog(const TDialogLayout& layout, const TDialogEvents& events, TFormPeer* owner) override {
    auto* native = owner ? dynamic_cast<Win32WindowPeer*>(static_cast<TWindowPeer*>(owner)) : nullptr;
    return RunMessageDialog(layout, events, native ? native->Window() : nullptr);
  }
};
}  // namespace

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

HICON ProgramIcon(int metric) {
  const int size = GetSystemMetrics(metric);
  return static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_SHARED));
}

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background) {
  WNDCLASSEXW type{};
  if (GetClassInfoExW(Instance(), name, &type)) return;
  type.cbSize = sizeof type;
  type.lpfnWndProc = procedure;
  type.hInstance = Instance();
  type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  type.hIcon = ProgramIcon(SM_CXICON);
  type.hIconSm = ProgramIcon(SM_CXSMICON);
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
