// The headless back end's message loop: commands read one a line, each answered with one line.
//   click X Y        a click (press and release) at (X, Y) in the client area of the active window
//                    (the dialog while one is open); the drawn menu bar lies above it, at a negative Y
//   key NAME         a key pressed on the active window, named as xdotool names it, modifiers first:
//                    Tab, shift+Tab, space, Return, Escape, Left, F10, alt (pressed and let go
//                    alone), y, alt+y, alt+F4 (asks to close the window)
//   close            the active window asked to close from its frame (the dialog answers Cancel)
//   away             another program's window activated, then the active window again: the window
//                    reports its deactivation and its activation (the focus is the toolkit's)
//   menu NAME...     clicks the menu's entries through these captions (as shown): menu Game New
//   state            the toolkit's windows as one line of JSON (ToolkitState in toolkit/backend.h)
//   screenshot PATH  the client area of the active form (or of the form under the open dialog) as
//                    painted, written to PATH as a binary PPM
// Answers: "ok", the state's JSON, or "error " and why (then nothing was done). The answer goes out
// as the command is taken, before what it does: what it did shows from the next command on. The
// input's end ends the message loop
// (a dialog then answers Cancel). Before each command is read, the windows that appeared report
// Shown and what waits to be painted is painted, as a window system does between its messages.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include "backends/headless/headless_backend.h"
#include "toolkit/forms.h"
#include "toolkit/menus.h"

namespace {

bool Screenshot(const std::string& path) {
  const HeadlessSurface* surface = Headless().Active();
  if (surface && surface->owner) surface = surface->owner;
  if (!surface) return false;
  const TRgbImage& picture = surface->picture;
  const int height = picture.Height - surface->clientTop;
  std::ofstream file(path, std::ios::binary);
  file << "P6\n" << picture.Width << " " << height << "\n255\n";
  const auto* words = reinterpret_cast<const std::uint32_t*>(picture.Pixels.data());
  for (std::size_t i = static_cast<std::size_t>(surface->clientTop) * static_cast<std::size_t>(picture.Width),
                   n = picture.Pixels.size() / 4; i < n; ++i) {
    const char rgb[3] = {static_cast<char>(words[i] >> 16), static_cast<char>(words[i] >> 8), static_cast<char>(words[i])};
    file.write(rgb, 3);
  }
  return static_cast<bool>(file);
}

// A key named as xdotool names it: "shift+Tab", "space", "y", "alt+F4"; false if it has no name here.
bool ParseKey(const std::string& name, TKeyPress& key, bool& altF4) {
  std::string rest = name;
  altF4 = false;
  for (std::size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
    const std::string modifier = rest.substr(0, plus);
    rest = rest.substr(plus + 1);
    if (modifier == "shift") key.Shift = true;
    else if (modifier == "alt") key.Alt = true;
    else if (modifier == "ctrl") key.Control = true;
    else return false;
  }
  static const std::pair<const char*, TKey> named[] = {
      {"Tab", TKey::Tab},       {"Left", TKey::Left},     {"Right", TKey::Right},   {"Up", TKey::Up},
      {"Down", TKey::Down},     {"Escape", TKey::Escape}, {"Return", TKey::Return}, {"space", TKey::Space},
      {"F10", TKey::F10}};
  for (const auto& [text, k] : named)
    if (rest == text) return key.Key = k, true;
  if (rest == "F4") return altF4 = key.Alt, true;
  if (rest == "alt" && !key.Alt) return key.Key = TKey::MenuKey, true;
  if (rest.size() == 1 && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    key.Key = TKey::Letter;
    key.Letter = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    return true;
  }
  return false;
}

void Reply(const std::string& answer) { *Headless().output << answer << std::endl; }

// A click at (x, y) of the surface's client area.
void Click(HeadlessSurface& surface, int x, int y) {
  surface.events.Mouse(x, y + surface.clientTop, true);
  surface.events.Mouse(x, y + surface.clientTop, false);
}

// The form whose surface is `surface`, or null.
TForm* FormOf(const HeadlessSurface* surface) {
  for (int i = 0; i < Application->ComponentCount(); ++i)
    if (auto* form = dynamic_cast<TForm*>(Application->Components(i)); form && SurfaceOf(form->Peer()) == surface) return form;
  return nullptr;
}

// The menu entries named by `names` on `surface`'s form, each clicked in turn (the bar's entry
// opens its menu, the menu's is chosen); an error if one is not there.
std::string ClickMenu(HeadlessSurface& surface, std::istringstream& words) {
  TForm* form = FormOf(&surface);
  if (!form || !form->Menu()) return "error no menu takes input";
  std::vector<TMenuItem*> path;
  const TMenuItem* items = form->Menu()->Items();
  for (std::string name; words >> name;) {
    TMenuItem* found = nullptr;
    for (int i = 0; items && i < items->Count(); ++i)
      if (TCaption::Parse(items->Items(i)->Caption()).Text == name) found = items->Items(i);
    if (!found) return "error no menu entry " + name;
    path.push_back(found);
    items = found;
  }
  if (path.empty() || path.back()->Count()) return "error the menu names no entry to choose";
  Reply("ok");
  for (TMenuItem* item : path) {
    DeliverPending();
    const TRect b = item->Peer()->Bounds();
    Click(surface, (b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
  }
  return "";
}

// Carries out one command. Its answer goes out first, before what it does: a handler it runs may
// open a dialog, whose loop reads the next commands. What a command did shows from the next one on.
void Execute(const std::string& line) {
  HeadlessScreen& screen = Headless();
  std::istringstream words(line);
  std::string command;
  words >> command;
  HeadlessSurface* active = screen.Active();
  if (command == "state") return Reply(ToolkitState());
  if (command == "screenshot") {
    std::string path;
    words >> path;
    return Reply(!path.empty() && Screenshot(path) ? "ok" : "error no active form, or " + path + " cannot be written");
  }
  if (command == "click") {
    int x = 0, y = 0;
    if (!(words >> x >> y)) return Reply("error click takes X Y");
    if (!active) return Reply("error no active window");
    Reply("ok");
    return Click(*active, x, y);
  }
  if (command == "key") {
    std::string name;
    words >> name;
    TKeyPress key;
    bool altF4 = false;
    if (!ParseKey(name, key, altF4)) return Reply("error no such key: " + name);
    if (!active) return Reply("error no active window");
    Reply("ok");
    if (altF4) return active->events.CloseAsked();
    return active->events.KeyPressed(key);
  }
  if (command == "close") {
    if (!active) return Reply("error no active window");
    Reply("ok");
    return active->events.CloseAsked();
  }
  if (command == "away") {
    if (!active) return Reply("error no active window");
    Reply("ok");
    active->active = false;
    DeliverPending();
    active->active = true;  // reported before the next command is read
    return;
  }
  if (command == "menu") {
    if (!active || active->owner) return Reply("error no menu takes input");
    if (const std::string error = ClickMenu(*active, words); !error.empty()) Reply(error);
    return;
  }
  Reply("error no such command: " + command);
}

}  // namespace

void RunCommands(const std::function<bool()>& done) {
  HeadlessScreen& screen = Headless();
  for (;;) {
    DeliverPending();
    if (screen.ended || done()) return;
    std::string line;
    if (!std::getline(*screen.input, line)) {
      screen.ended = true;
      return;
    }
    if (!line.empty()) Execute(line);
  }
}
