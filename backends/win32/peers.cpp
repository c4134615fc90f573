// The Win32 back end's peers: the form's window, push buttons (BUTTON windows), the tool bar
// strip and menus, and the canvas they paint the toolkit's drawing on.

#include "runtime/codepage.h"
#include "backends/win32/win32_backend.h"

#include <commctrl.h>

#include <algorithm>

std::wstring ToWide(const String& text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (unsigned char byte : text) wide += static_cast<wchar_t>(Cp1251ToUnicode(byte));
  return wide;
}

COLORREF ToColorRef(TColor color) {
  switch (color) {
    case clBtnFace: return GetSysColor(COLOR_BTNFACE);
    case clBtnShadow: return GetSysColor(COLOR_BTNSHADOW);
    case clBtnHighlight: return GetSysColor(COLOR_BTNHIGHLIGHT);
    case clWindowText: return GetSysColor(COLOR_WINDOWTEXT);
    default: return static_cast<COLORREF>(color & 0xFFFFFF);  // 0x00BBGGRR, as COLORREF is
  }
}

HFONT CreateGdiFont(const TFont& font) {
  const auto create = [&font](const wchar_t* face, BYTE precision) {
    return CreateFontW(font.Height(), 0, 0, 0, (font.Style() & fsBold) ? FW_BOLD : FW_NORMAL,
                       (font.Style() & fsItalic) != 0, (font.Style() & fsUnderline) != 0,
                       (font.Style() & fsStrikeOut) != 0, font.Charset(), precision, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
  };
  const std::wstring face = ToWide(font.Name());
  const HFONT made = create(face.c_str(), OUT_DEFAULT_PRECIS);
  // "MS Sans Serif" is a raster face with a few sizes (8 to 24 points on Windows, 8 to 12 in
  // Wine's copy). At any other size GDI gives a size it has, or one stretched by whole multiples
  // (blocky); Wine reports the stretched metrics but draws the glyphs unstretched, small and
  // spread apart. So where the raster face lacks the size, the text is set in "Microsoft Sans
  // Serif", the outline face of the same design that Windows' own font substitution gives it
  // (Wine maps the name to an outline face it has).
  if (face != L"MS Sans Serif" || font.Height() == 0) return made;
  const HDC screen = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(screen, made);
  TEXTMETRICW picked{};
  GetTextMetricsW(screen, &picked);
  SelectObject(screen, old);
  bool hasSize = true;
  if (!(picked.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE))) {
    // A raster face lists each size it has; a negative height asks for the character height
    // (the cell less its internal leading), a positive one for the cell.
    struct Sizes {
      LONG wanted;
      bool found = false;
      static int CALLBACK Each(const LOGFONTW*, const TEXTMETRICW* size, DWORD type, LPARAM data) {
        auto& sizes = *reinterpret_cast<Sizes*>(data);
        const LONG height = sizes.wanted < 0 ? size->tmInternalLeading - size->tmHeight : size->tmHeight;
        if ((type & RASTER_FONTTYPE) && height == sizes.wanted) sizes.found = true;
        return !sizes.found;
      }
    } sizes{font.Height()};
    LOGFONTW wanted{};
    wanted.lfCharSet = picked.tmCharSet;
    lstrcpynW(wanted.lfFaceName, face.c_str(), LF_FACESIZE);
    EnumFontFamiliesExW(screen, &wanted, &Sizes::Each, reinterpret_cast<LPARAM>(&sizes), 0);
    hasSize = sizes.found;
  }
  ReleaseDC(nullptr, screen);
  if (hasSize) return made;
  DeleteObject(made);
  return create(L"Microsoft Sans Serif", OUT_OUTLINE_PRECIS);
}

TKeyPress ToKeyPress(const MSG& message) {
  TKeyPress key;
  key.Shift = GetKeyState(VK_SHIFT) < 0;
  key.Control = GetKeyState(VK_CONTROL) < 0;
  key.Alt = message.message == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
  const auto vk = static_cast<int>(message.wParam);
  switch (vk) {
    case VK_TAB: key.Key = TKey::Tab; break;
    case VK_LEFT: key.Key = TKey::Left; break;
    case VK_RIGHT: key.Key = TKey::Right; break;
    case VK_UP: key.Key = TKey::Up; break;
    case VK_DOWN: key.Key = TKey::Down; break;
    case VK_ESCAPE: key.Key = TKey::Escape; break;
    case VK_RETURN: key.Key = TKey::Return; break;
    case VK_SPACE: key.Key = TKey::Space; break;
    default:
      if (vk >= 'A' && vk <= 'Z') key.Key = TKey::Letter, key.Letter = static_cast<char>(vk);
  }
  return key;
}

// ---- GdiCanvas -------------------------------------------------------------------------------

void GdiCanvas::FillRect(const TRect& rect, TColor color) {
  const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  SetDCBrushColor(dc_, ToColorRef(color));
  ::FillRect(dc_, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void GdiCanvas::DrawLine(int x1, int y1, int x2, int y2, TColor color) {
  const HGDIOBJ old = SelectObject(dc_, GetStockObject(DC_PEN));
  SetDCPenColor(dc_, ToColorRef(color));
  MoveToEx(dc_, x1, y1, nullptr);
  // LineTo leaves out its end point; the canvas draws both ends.
  LineTo(dc_, x2 + (x2 >= x1 ? 1 : -1) * (y1 == y2), y2 + (y2 >= y1 ? 1 : -1) * (x1 == x2));
  SelectObject(dc_, old);
}

void GdiCanvas::DrawBitmap(int x, int y, const TRgbImage& bitmap) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = bitmap.Width;
  info.bmiHeader.biHeight = -bitmap.Height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;  // B, G, R, X: the toolkit's screen layout
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc_, x, y, static_cast<DWORD>(bitmap.Width), static_cast<DWORD>(bitmap.Height), 0, 0, 0,
                    static_cast<UINT>(bitmap.Height), bitmap.Pixels.data(), &info, DIB_RGB_COLORS);
}

void GdiCanvas::SetClipRect(const TRect& rect) {
  SaveDC(dc_);
  IntersectClipRect(dc_, rect.Left, rect.Top, rect.Right, rect.Bottom);
}

void GdiCanvas::ResetClip() { RestoreDC(dc_, -1); }

void PaintWindow(HWND window, const std::function<void(TCanvas&)>& paint) {
  PAINTSTRUCT area;
  GdiCanvas canvas(BeginPaint(window, &area));
  paint(canvas);
  EndPaint(window, &area);
}

// ---- Win32WindowPeer -------------------------------------------------------------------------

Win32WindowPeer::~Win32WindowPeer() {
  if (IsWindow(window_)) DestroyWindow(window_);
  if (font_) DeleteObject(font_);
}

void Win32ControlPeer::SetParent(TWindowPeer* parent) {
  auto* native = dynamic_cast<Win32WindowPeer*>(parent);
  if (!native) ShowWindow(window_, SW_HIDE);
  ::SetParent(window_, native ? native->Window() : ParkingWindow());
  // On top of the children already there: later controls lie over earlier ones.
  SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32ControlPeer::SetBounds(const TRect& bounds) {
  SetWindowPos(window_, nullptr, bounds.Left, bounds.Top, bounds.Width(), bounds.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32WindowPeer::SetVisible(bool visible) { ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE); }

void Win32WindowPeer::SetNativeText(const String& text) { SetWindowTextW(window_, ToWide(text).c_str()); }

void Win32WindowPeer::SetFont(const TFont& font) {
  const HFONT made = CreateGdiFont(font);
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
  if (font_) DeleteObject(font_);
  font_ = made;
}

void Win32WindowPeer::SetFocus(TFocusReason) { ::SetFocus(window_); }

bool Win32WindowPeer::HasFocus() const {
  const HWND focus = GetFocus();
  return focus && (focus == window_ || IsChild(window_, focus));
}

void Win32WindowPeer::Invalidate(const TRect& rect) {
  const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  InvalidateRect(window_, &r, FALSE);
}

// ---- the form --------------------------------------------------------------------------------

namespace {
constexpr wchar_t kStripClass[] = L"ZorvankaStrip";

HWND CreateFormWindow(Win32FormPeer* peer) {
  RegisterWindowClass(kFormClass, Win32FormPeer::Procedure);
  return CreateWindowExW(0, kFormClass, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 100,
                         100, nullptr, nullptr, Instance(), peer);
}
}  // namespace

Win32FormPeer::Win32FormPeer(TFormEvents& form) : Win32WindowPeer(CreateFormWindow(this)), form_(form) {}

LRESULT CALLBACK Win32FormPeer::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  auto* peer = reinterpret_cast<Win32FormPeer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!peer) return DefWindowProcW(window, message, w, l);
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the form paints all of its client area
    case WM_PAINT:
      PaintWindow(window, [peer](TCanvas& canvas) { peer->form_.Paint(canvas); });
      return 0;
    case WM_COMMAND:
      if (l && HIWORD(w) == BN_CLICKED) {
        if (auto* button = reinterpret_cast<Win32ButtonPeer*>(GetWindowLongPtrW(reinterpret_cast<HWND>(l), GWLP_USERDATA)))
          button->Events().Clicked();
        return 0;
      }
      if (!l && HIWORD(w) == 0)
        if (Win32MenuItemPeer* item = Win32MenuItemPeer::FromCommand(LOWORD(w))) item->Events().Chosen();
      return 0;
    case WM_SHOWWINDOW:
      if (w) peer->form_.Shown(IsIconic(window) != FALSE);
      break;
    case WM_ACTIVATE:
      // The toolkit gives the focus back to the control that had it; Windows' own default would
      // then put it on the window itself.
      peer->form_.Activated(LOWORD(w) != WA_INACTIVE);
      if (LOWORD(w) != WA_INACTIVE && GetFocus() && IsChild(window, GetFocus())) return 0;
      break;
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
      // New system colours: the face, the tiles, the strip and the menu bar drawn again in them.
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      DrawMenuBar(window);
      break;
    case WM_SIZE:
      // Shown minimised, the form is first activated when it is restored.
      if (w == SIZE_RESTORED && IsWindowVisible(window)) peer->form_.Shown(false);
      break;
    case WM_SYSCOMMAND:
      // The form's minimise box minimises the application window, which the task bar shows.
      if ((w & 0xFFF0) == SC_MINIMIZE && peer->application_) {
        ShowWindow(peer->application_, SW_MINIMIZE);
        return 0;
      }
      break;
    case WM_DESTROY:
      peer->form_.Closed();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}

void Win32FormPeer::Place() {
  RECT frame{0, 0, clientWidth_, clientHeight_};
  AdjustWindowRectEx(&frame, style_, menu_ != nullptr, 0);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // Where the frame would run off the work area of the screen it stands on, it moves up and left
  // just enough to lie wholly on it (a laptop's 768 rows would cut the bottom row of tiles off);
  // where it fits, it stays exactly where it was put.
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  const POINT corner{left_, top_};
  int left = left_, top = top_;
  if (GetMonitorInfoW(MonitorFromPoint(corner, MONITOR_DEFAULTTONEAREST), &screen)) {
    const RECT& work = screen.rcWork;
    left = std::max(static_cast<int>(work.left), std::min(left, static_cast<int>(work.right) - width));
    top = std::max(static_cast<int>(work.top), std::min(top, static_cast<int>(work.bottom) - height));
  }
  SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Win32FormPeer::SetClientSize(int width, int height) {
  clientWidth_ = width, clientHeight_ = height;
  Place();
}

void Win32FormPeer::SetFrame(const TFrame& frame) {
  style_ = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
  if (frame.SystemMenu) style_ |= WS_SYSMENU;
  if (frame.Minimize) style_ |= WS_MINIMIZEBOX;
  if (frame.Maximize) style_ |= WS_MAXIMIZEBOX;
  if (frame.Sizeable) style_ |= WS_THICKFRAME;
  SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(style_ | (GetWindowLongPtrW(window_, GWL_STYLE) & WS_VISIBLE)));
  Place();
}

void Win32FormPeer::SetFramePosition(int left, int top) {
  left_ = left, top_ = top;
  Place();
}

void Win32FormPeer::SetVisible(bool visible) {
  if (visible && !shown_) {
    shown_ = true;
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    return;
  }
  ShowWindow(window_, visible ? SW_SHOW : SW_HIDE);
}

void Win32FormPeer::SetIcon(TIconDrawing) {
  // The program's icon is the executable's own, drawn from the same drawing at build time at 16,
  // 32, 48 and 256 pixels; Windows takes from it the size each place shows.
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ProgramIcon(SM_CXICON)));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ProgramIcon(SM_CXSMICON)));
}

void Win32FormPeer::SetMenu(TMenuBarPeer* menu) {
  HMENU old = menu_;
  menu_ = menu ? static_cast<Win32MenuBarPeer*>(menu)->Build(window_) : nullptr;
  ::SetMenu(window_, menu_);
  if (old) DestroyMenu(old);
  Place();
}

namespace {
// The application window, as a VCL program has it: titled with the application's title, it owns
// the main form, so that the task bar shows one button with that title and the icon. It has no
// size of its own; what happens to it goes on to the form.
LRESULT CALLBACK ApplicationProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  const auto form = reinterpret_cast<HWND>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_ACTIVATE:
      // Activated from the task bar: the form (or the dialog over it) takes over.
      if (LOWORD(w) != WA_INACTIVE && form) {
        const HWND popup = GetLastActivePopup(window);
        if (popup && popup != window) SetActiveWindow(popup);
        return 0;
      }
      break;
    case WM_CLOSE:
      if (form) PostMessageW(form, WM_CLOSE, 0, 0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}
}  // namespace

void Win32FormPeer::CreateTaskBarEntry(const String& name) {
  RegisterWindowClass(L"ZorvankaApplication", ApplicationProcedure);
  if (!application_) {
    application_ = CreateWindowExW(0, L"ZorvankaApplication", L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                   left_, top_, 0, 0, nullptr, nullptr, Instance(), nullptr);
    SetWindowLongPtrW(application_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window_));
    SetWindowLongPtrW(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(application_));
    ShowWindow(application_, SW_SHOWNOACTIVATE);
  }
  SetWindowTextW(application_, ToWide(name).c_str());
}

bool Win32FormPeer::Active() const {
  const HWND active = GetActiveWindow();
  return active && (active == window_ || active == application_);
}

Win32FormPeer::~Win32FormPeer() {
  // The form goes with its owner.
  if (application_) DestroyWindow(application_);
}

// ---- push buttons, the tool bar strip --------------------------------------------------------

Win32ButtonPeer::Win32ButtonPeer(TButtonEvents& button)
    : Win32ControlPeer(CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                                      ParkingWindow(), nullptr, Instance(), nullptr)),
      button_(button) {
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowSubclass(window_, Subclass, 1, 0);
}

void Win32ButtonPeer::SetDefault(bool isDefault) {
  SendMessageW(window_, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

LRESULT CALLBACK Win32ButtonPeer::Subclass(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
  // Reported before the button draws its focus, so that the default state is drawn with it.
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS)
    if (auto* peer = reinterpret_cast<Win32ButtonPeer*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
      peer->Events().FocusChanged(message == WM_SETFOCUS);
  if (message == WM_GETDLGCODE) return DLGC_BUTTON | DLGC_WANTALLKEYS;
  return DefSubclassProc(window, message, w, l);
}

namespace {
HWND CreateStripWindow() {
  RegisterWindowClass(kStripClass, Win32ToolBarPeer::Procedure);
  return CreateWindowExW(0, kStripClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, ParkingWindow(), nullptr, Instance(),
                         nullptr);
}
}  // namespace

Win32ToolBarPeer::Win32ToolBarPeer(TPaintEvents& toolBar) : Win32ControlPeer(CreateStripWindow()), toolBar_(toolBar) {
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LRESULT CALLBACK Win32ToolBarPeer::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* peer = reinterpret_cast<Win32ToolBarPeer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (peer && message == WM_PAINT) {
    PAINTSTRUCT area;
    const HDC dc = BeginPaint(window, &area);
    GdiCanvas canvas(dc);
    peer->toolBar_.Paint(canvas);
    // Focused (the arrows stop here), it shows the system's focus rectangle, as a button does.
    if (GetFocus() == window) {
      RECT inside;
      GetClientRect(window, &inside);
      InflateRect(&inside, -2, -3);
      DrawFocusRect(dc, &inside);
    }
    EndPaint(window, &area);
    return 0;
  }
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS) InvalidateRect(window, nullptr, FALSE);
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_LBUTTONDOWN) ::SetFocus(window);  // a click gives it the focus, as the arrows do
  return DefWindowProcW(window, message, w, l);
}

// ---- menus -----------------------------------------------------------------------------------

namespace {
std::map<WORD, Win32MenuItemPeer*>& Commands() {
  static std::map<WORD, Win32MenuItemPeer*> commands;
  return commands;
}
WORD nextCommand = 100;
}  // namespace

Win32MenuItemPeer::Win32MenuItemPeer(TMenuItemEvents& item) : item_(item), id_(nextCommand++) { Commands()[id_] = this; }

Win32MenuItemPeer::~Win32MenuItemPeer() { Commands().erase(id_); }

Win32MenuItemPeer* Win32MenuItemPeer::FromCommand(WORD id) {
  const auto found = Commands().find(id);
  return found == Commands().end() ? nullptr : found->second;
}

void Win32MenuItemPeer::SetCaption(const TCaption& caption) {
  caption_ = caption.Marked();  // Windows' menus take the access key as "&" marks
  if (!menu_ || !IsMenu(menu_)) return;  // not built yet, or no longer
  std::wstring wide = ToWide(caption_);
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = wide.data();
  SetMenuItemInfoW(menu_, position_, TRUE, &info);
  if (bar_ && bar_->Window()) DrawMenuBar(bar_->Window());
}

void Win32MenuItemPeer::AppendTo(HMENU menu, const Win32MenuBarPeer& bar) {
  const std::wstring caption = ToWide(caption_);
  menu_ = menu;
  position_ = static_cast<UINT>(GetMenuItemCount(menu));
  bar_ = &bar;
  if (items_.empty()) {
    AppendMenuW(menu, MF_STRING, id_, caption.c_str());
    return;
  }
  HMENU submenu = CreatePopupMenu();
  for (Win32MenuItemPeer* item : items_) item->AppendTo(submenu, bar);
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), caption.c_str());
}

HMENU Win32MenuBarPeer::Build(HWND window) {
  window_ = window;
  HMENU bar = CreateMenu();
  for (Win32MenuItemPeer* item : items_) item->AppendTo(bar, *this);
  return bar;
}
