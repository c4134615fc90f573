// Prints, as JSON on stdout, what another process sees of Zorvanka's windows under Windows or
// Wine: the main window's title, frame, client area, screen origin and menu; each button's
// caption, visibility, place and focus; and the question box's title, text and buttons while it
// is open.
#include <windows.h>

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
    else out += c;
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
           ", \"default\": " + ((style & 0xF) == BS_DEFPUSHBUTTON && ClassOf(child) == L"Button" ? "true" : "false") + "}";
  }
  return out + "]";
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
  return "{\"title\": " + Json(Text(window)) + ", \"owner\": " + ownedBy + ", \"frame\": " + Rect(frame) + ", \"client\": " + Rect(client) +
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

int main() {
  HWND form = FindWindowW(L"ZorvankaForm", nullptr);
  HWND dialog = FindWindowW(L"ZorvankaDialog", nullptr);
  HDC screen = GetDC(nullptr);
  std::printf("{\"ppi\": %d, \"screen\": [%d, %d], \"window_font\": %s,\n\"form\": %s,\n\"dialog\": %s}\n",
              GetDeviceCaps(screen, LOGPIXELSY), GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
              WindowFont(screen).c_str(), form ? Window(form).c_str() : "null",
              dialog && IsWindowVisible(dialog) ? Window(dialog).c_str() : "null");
  ReleaseDC(nullptr, screen);
  return form ? 0 : 1;
}
