// Prints, as JSON on stdout, what another process sees of Zorvanka's windows under Windows or
// Wine: the main window's title, frame, client area, screen origin, menu and program file; each
// button's caption, visibility, place and focus; and the question box's title, text and buttons
// while it is open, with where its text's ink lies when drawn whole; and the GDI and USER objects
// the program's process holds. With --msaa, also what Windows' accessibility (MSAA) says of
// each window: its role, name, states and focus. With --dialogs: the title and the texts of every visible dialog box
// on the screen instead (an installer's pages).
#include <windows.h>
#include <oleacc.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {
std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string Json(const std::wstring& text) {
  std::string out = "\"";
  for (char c : Utf8(text)) {
    if (c == '"' || c == '\\') out += '\\', out += c;
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else out += c;
  }
  return out + "\"";
}

std::wstring Text(HWND window) {
  wchar_t buffer[512] = L"";
  GetWindowTextW(window, buffer, 512);
  return buffer;
}

std::wstring ClassOf(HWND window) {
  wchar_t buffer[64] = L"";
  GetClassNameW(window, buffer, 64);
  return buffer;
}

std::string Rect(const RECT& r) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "[%ld, %ld, %ld, %ld]", r.left, r.top, r.right - r.left, r.bottom - r.top);
  return buffer;
}

// A child's place in its parent's client area.
RECT ChildRect(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string Menu(HMENU menu) {
  std::string out = "[";
  for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
    wchar_t caption[64] = L"";
    GetMenuStringW(menu, static_cast<UINT>(i), caption, 64, MF_BYPOSITION);
    out += (i ? ", " : "") + std::string("{\"caption\": ") + Json(caption);
    if (HMENU sub = GetSubMenu(menu, i)) out += ", \"items\": " + Menu(sub);
    out += "}";
  }
  return out + "]";
}

// What Windows' accessibility (MSAA) says of `window`'s client object: its role, name, state bits
// and whether it has the focus, as a screen reader asks them; null where it cannot be asked.
std::string Accessible(HWND window) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&object))) || !object)
    return "null";
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role, state, focus;
  VariantInit(&role), VariantInit(&state), VariantInit(&focus);
  BSTR name = nullptr;
  object->get_accRole(self, &role);
  object->get_accState(self, &state);
  object->get_accName(self, &name);
  object->get_accFocus(&focus);
  const long bits = state.vt == VT_I4 ? state.lVal : 0;
  const auto flag = [bits](long bit) { return bits & bit ? "true" : "false"; };
  // The focus is the object itself (CHILDID_SELF), or another object (a child window's).
  const bool focused = focus.vt == VT_I4 && focus.lVal == CHILDID_SELF;
  char states[200];
  std::snprintf(states, sizeof states,
                "{\"focused\": %s, \"focusable\": %s, \"default\": %s, \"invisible\": %s, \"unavailable\": %s}",
                flag(STATE_SYSTEM_FOCUSED), flag(STATE_SYSTEM_FOCUSABLE), flag(STATE_SYSTEM_DEFAULT),
                flag(STATE_SYSTEM_INVISIBLE), flag(STATE_SYSTEM_UNAVAILABLE));
  const std::string out = "{\"role\": " + std::to_string(role.vt == VT_I4 ? role.lVal : -1) + ", \"name\": " +
                          (name ? Json(std::wstring(name, SysStringLen(name))) : std::string("null")) +
                          ", \"state\": " + states + ", \"has_focus\": " + (focused ? "true" : "false") + "}";
  if (name) SysFreeString(name);
  VariantClear(&focus);
  object->Release();
  return out;
}
bool askAccessible = false;  // --msaa: what MSAA says of each window too

std::string Children(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
  std::string out = "[";
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  GetGUIThreadInfo(GetWindowThreadProcessId(parent, nullptr), &gui);
  for (std::size_t i = 0; i < children.size(); ++i) {
    HWND child = children[i];
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    out += (i ? ",\n  " : "\n  ") + std::string("{\"class\": ") + Json(ClassOf(child)) + ", \"text\": " + Json(Text(child)) +
           ", \"visible\": " + (IsWindowVisible(child) ? "true" : "false") + ", \"rect\": " + Rect(ChildRect(child)) +
           ", \"focused\": " + (gui.hwndFocus == child ? "true" : "false") +
           ", \"default\": " + ((style & 0xF) == BS_DEFPUSHBUTTON && ClassOf(child) == L"Button" ? "true" : "false") +
           (askAccessible ? ", \"msaa\": " + Accessible(child) : std::string()) + "}";
  }
  return out + "]";
}

// The file of the program that runs `window`.
std::wstring ProgramFile(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  wchar_t path[MAX_PATH] = L"";
  DWORD size = MAX_PATH;
  if (process) {
    if (!QueryFullProcessImageNameW(process, 0, path, &size)) path[0] = 0;
    CloseHandle(process);
  }
  return path;
}

std::string Window(HWND window) {
  RECT frame, client;
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  char place[64];
  std::snprintf(place, sizeof place, "[%ld, %ld]", origin.x, origin.y);
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  char styles[160];
  std::snprintf(styles, sizeof styles, "{\"sysmenu\": %s, \"minimize\": %s, \"maximize\": %s, \"sizeable\": %s}",
                style & WS_SYSMENU ? "true" : "false", style & WS_MINIMIZEBOX ? "true" : "false",
                style & WS_MAXIMIZEBOX ? "true" : "false", style & WS_THICKFRAME ? "true" : "false");
  const HWND owner = GetWindow(window, GW_OWNER);
  const std::string ownedBy = owner ? "{\"class\": " + Json(ClassOf(owner)) + ", \"title\": " + Json(Text(owner)) +
                                          ", \"visible\": " + (IsWindowVisible(owner) ? "true" : "false") + "}"
                                    : "null";
  return "{\"title\": " + Json(Text(window)) + ", \"class\": " + Json(ClassOf(window)) + ", \"program\": " + Json(ProgramFile(window)) + ", \"owner\": " + ownedBy + ", \"frame\": " + Rect(frame) + ", \"client\": " + Rect(client) +
         (askAccessible ? ", \"msaa\": " + Accessible(window) : std::string()) +
         ", \"client_origin\": " + place + ", \"enabled\": " + (IsWindowEnabled(window) ? "true" : "false") +
         ", \"style\": " + styles + ", \"menu\": " + Menu(GetMenu(window)) + ", \"children\": " + Children(window) + "}";
}
}  // namespace

// The face GDI's font mapper picks for "MS Sans Serif" at -11 (the main window's font), and the
// height of "0" in it: tells a real raster font from a substitute.
std::string WindowFont(HDC screen) {
  const HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Sans Serif");
  const HGDIOBJ old = SelectObject(screen, font);
  wchar_t face[64] = L"";
  GetTextFaceW(screen, 64, face);
  SIZE size{};
  GetTextExtentPoint32W(screen, L"0", 1, &size);
  SelectObject(screen, old);
  DeleteObject(font);
  char height[32];
  std::snprintf(height, sizeof height, "%ld", size.cy);
  return "{\"face\": " + Json(face) + ", \"zero_height\": " + height + "}";
}

// Where the ink of `text` lies when the system's message-box font draws it whole (black on white,
// left-aligned, unclipped), line by line: [left, top, right, bottom] from the text's origin, the
// right and bottom edges exclusive. The dialog's own drawing of its text is held against this.
std::string TextInk(const std::wstring& text) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  constexpr int width = 2000, height = 600;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HDC dc = CreateCompatibleDC(nullptr);
  const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  const HGDIOBJ oldFont = SelectObject(dc, font);
  RECT all{0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  DrawTextW(dc, text.c_str(), -1, &all, DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS);
  GdiFlush();
  const auto* pixels = static_cast<const unsigned char*>(bits);
  const auto inked = [pixels](int x, int y) {
    const unsigned char* p = pixels + 4 * (static_cast<std::size_t>(y) * width + x);
    return p[0] + p[1] + p[2] < 3 * 128;
  };
  std::string out = "{\"line_height\": " + std::to_string(tm.tmHeight) + ", \"lines\": [";
  int lines = 1;
  for (std::size_t at = text.find(L'\r'); at != std::wstring::npos; at = text.find(L'\r', at + 1)) ++lines;
  for (int line = 0; line < lines; ++line) {
    int left = width, top = height, right = 0, bottom = 0;
    for (int y = line * tm.tmHeight; y < (line + 1) * tm.tmHeight && y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (inked(x, y)) left = std::min(left, x), right = std::max(right, x + 1), top = std::min(top, y), bottom = y + 1;
    out += (line ? ", [" : "[") + std::to_string(left) + ", " + std::to_string(top) + ", " + std::to_string(right) + ", " +
           std::to_string(bottom) + "]";
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  DeleteObject(font);
  return out + "]}";
}

// The windows of process `id`: its top-level and message-only windows and all their descendants.
int WindowsOf(DWORD id) {
  struct Count {
    DWORD process;
    int windows = 0;
    static BOOL CALLBACK Child(HWND, LPARAM data) { return ++reinterpret_cast<Count*>(data)->windows, TRUE; }
    void Top(HWND window) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      if (owner != process) return;
      ++windows;
      EnumChildWindows(window, &Child, reinterpret_cast<LPARAM>(this));
    }
    static BOOL CALLBACK Each(HWND window, LPARAM data) { return reinterpret_cast<Count*>(data)->Top(window), TRUE; }
  } count{id};
  EnumWindows(&Count::Each, reinterpret_cast<LPARAM>(&count));
  for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
       window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr))
    count.Top(window);
  return count.windows;
}

// The live entries of the GDI handle table of `process` (its PEB's GdiSharedHandleTable), as Wine
// keeps it: one table a process, 65536 entries of 24 bytes whose type byte (at 14) is 0 when free.
// -1 where it cannot be read.
int GdiTableEntries(HANDLE process) {
  PROCESS_BASIC_INFORMATION basic{};
  const auto query = reinterpret_cast<LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) return -1;
  constexpr std::size_t kTableAt = sizeof(void*) == 4 ? 0x94 : 0xF8;  // GdiSharedHandleTable in the PEB
  void* table = nullptr;
  if (!ReadProcessMemory(process, static_cast<const char*>(static_cast<void*>(basic.PebBaseAddress)) + kTableAt, &table,
                         sizeof table, nullptr) || !table)
    return -1;
  constexpr std::size_t kEntries = 0x10000, kEntrySize = 24, kTypeAt = 14;
  std::vector<unsigned char> entries(kEntries * kEntrySize);
  if (!ReadProcessMemory(process, table, entries.data(), entries.size(), nullptr)) return -1;
  int live = 0;
  for (std::size_t i = 0; i < kEntries; ++i) live += entries[i * kEntrySize + kTypeAt] != 0;
  return live;
}

// The GDI and USER objects of the process that runs `window`. Windows counts them itself
// (GetGuiResources); Wine's GetGuiResources answers 0, so there the GDI objects are the process's
// handle table's live entries and the USER objects its windows (its menus, icons and cursors are
// not counted there).
std::string ObjectsOf(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
  if (!process) return "null";
  const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS), user = GetGuiResources(process, GR_USEROBJECTS);
  // A process with a window holds at least that window and the DC class's objects: 0 is no count.
  const bool windows = gdi != 0 && user != 0;
  const std::string out = "{\"gdi\": " + std::to_string(windows ? static_cast<int>(gdi) : GdiTableEntries(process)) +
                          ", \"user\": " + std::to_string(windows ? static_cast<int>(user) : WindowsOf(id)) +
                          ", \"counted_by\": \"" + (windows ? "GetGuiResources" : "the handle table and the windows") + "\"}";
  CloseHandle(process);
  return out;
}

// A window's whole text, asked of the window itself (an edit box's text is no caption).
std::wstring WholeText(HWND window) {
  wchar_t buffer[4096] = L"";
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 1000, &copied);
  return buffer;
}

BOOL CALLBACK AddWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// Every visible top-level dialog box (class #32770): its title, and each window inside it, at any
// depth, with its class, whole text and visibility, in the order Windows keeps them.
std::string Dialogs() {
  std::vector<HWND> windows;
  EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&windows));
  std::string out = "[";
  bool first = true;
  for (HWND window : windows) {
    if (ClassOf(window) != L"#32770" || !IsWindowVisible(window)) continue;
    std::vector<HWND> inside;
    EnumChildWindows(window, AddWindow, reinterpret_cast<LPARAM>(&inside));
    out += std::string(first ? "" : ",\n") + "{\"title\": " + Json(WholeText(window)) + ", \"windows\": [";
    for (std::size_t i = 0; i < inside.size(); ++i)
      out += std::string(i ? ",\n  " : "\n  ") + "{\"class\": " + Json(ClassOf(inside[i])) + ", \"text\": " +
             Json(WholeText(inside[i])) + ", \"visible\": " + (IsWindowVisible(inside[i]) ? "true" : "false") + "}";
    out += "]}";
    first = false;
  }
  return out + "]";
}

// The visible dialog box (class #32770) of the process that runs `form`, or null.
HWND DialogOf(HWND form) {
  DWORD process = 0;
  GetWindowThreadProcessId(form, &process);
  std::vector<HWND> windows;
  EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == process && ClassOf(window) == L"#32770" && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--dialogs") {
    std::printf("%s\n", Dialogs().c_str());
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--msaa") {
    askAccessible = true;
    CoInitialize(nullptr);
  }
  HWND form = FindWindowW(L"ZorvankaForm", nullptr);
  HWND dialog = form ? DialogOf(form) : nullptr;
  HDC screen = GetDC(nullptr);
  const bool asking = dialog && IsWindowVisible(dialog);
  HWND label = asking ? FindWindowExW(dialog, nullptr, L"Static", nullptr) : nullptr;
  std::printf("{\"ppi\": %d, \"screen\": [%d, %d], \"window_font\": %s,\n\"form\": %s,\n\"dialog\": %s,\n\"text_ink\": %s,\n\"objects\": %s}\n",
              GetDeviceCaps(screen, LOGPIXELSY), GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
              WindowFont(screen).c_str(), form ? Window(form).c_str() : "null", asking ? Window(dialog).c_str() : "null",
              label ? TextInk(Text(label)).c_str() : "null", form ? ObjectsOf(form).c_str() : "null");
  ReleaseDC(nullptr, screen);
  return form ? 0 : 1;
}
