// The headless back end's message loop: commands read one a line, each answered with one line.
//   click X Y        a click at (X, Y) in the client area of the active window (the dialog while
//                    one is open): a button takes the focus and is pressed, the strip takes the focus
//   key NAME         a key pressed on the active window, named as xdotool names it, modifiers first:
//                    Tab, shift+Tab, space, Return, Escape, Left, y, alt+y, alt+F4 (closes the window)
//   close            the active window closed from its frame (the dialog answers Cancel)
//   away             another program's window activated, then the active window again: a form
//                    reports its deactivation, loses the focus meanwhile (it goes to the window
//                    itself) and reports its activation; an open dialog's button loses the focus
//                    and gets it back, as a window system's dialog manager gives it back
//   menu NAME...     the menu entry reached through these captions (as shown): menu Game New
//   state            the windows as one line of JSON: every form (title, active, visible, frame
//                    position, client size, focus, menu, children) and the open dialog, or null
//   screenshot PATH  the active form's client area as painted, written to PATH as a binary PPM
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
#include "runtime/codepage.h"

namespace {

std::string Json(const String& text) {
  std::string out = "\"";
  for (const char c : Cp1251ToUtf8(text)) {
    if (c == '"' || c == '\\') out += '\\', out += c;
    else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}
std::string Json(const TRect& r) {
  return std::string("[") + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom) + "]";
}
const char* Json(bool b) { return b ? "true" : "false"; }

std::string MenuJson(const std::vector<HeadlessMenuItemPeer*>& items) {
  std::string out = "[";
  for (const HeadlessMenuItemPeer* item : items) {
    if (out.size() > 1) out += ",";
    out += std::string("{\"caption\":") + Json(item->caption.Text) + ",\"accessKey\":" + std::to_string(item->caption.AccessKey);
    if (!item->items.empty()) out += std::string(",\"items\":") + MenuJson(item->items);
    out += "}";
  }
  return out + "]";
}

std::string State() {
  const HeadlessScreen& screen = Headless();
  std::string out = "{\"forms\":[";
  bool first = true;
  for (HeadlessFormPeer* form : screen.forms) {
    if (form->closed) continue;
    if (!first) out += ",";
    first = false;
    out += std::string("{\"title\":") + Json(form->text) + ",\"active\":" + Json(form->active) + ",\"visible\":" +
           Json(form->visible) + ",\"frame\":[" + std::to_string(form->frameLeft) + "," + std::to_string(form->frameTop) +
           "],\"client\":[" + std::to_string(form->clientWidth) + "," + std::to_string(form->clientHeight) +
           "],\"focused\":" + Json(form->focus == nullptr) + ",\"menu\":" +
           MenuJson(form->menu ? dynamic_cast<HeadlessMenuBarPeer*>(form->menu)->items
                               : std::vector<HeadlessMenuItemPeer*>{}) +
           ",\"children\":[";
    for (std::size_t i = 0; i < form->children.size(); ++i) {
      const HeadlessPeer* child = form->children[i];
      const auto* button = dynamic_cast<const HeadlessButtonPeer*>(child);
      out += std::string(i ? "," : "") + "{\"kind\":" + (button ? "\"button\"" : "\"strip\"") +
             ",\"bounds\":" + Json(child->bounds) + ",\"visible\":" + Json(child->visible) +
             ",\"focused\":" + Json(form->focus == child);
      if (button)
        out += std::string(",\"text\":") + Json(button->text) + ",\"accessKey\":" + std::to_string(button->accessKey) +
               ",\"default\":" + Json(button->isDefault);
      else if (const auto* strip = dynamic_cast<const HeadlessPaintPeer*>(child))
        out += std::string(",\"name\":") + Json(strip->name);
      out += "}";
    }
    out += "]}";
  }
  out += "],\"dialog\":";
  if (!screen.open) return out + "null}";
  const HeadlessDialog& d = *screen.open;
  out += std::string("{\"title\":") + Json(d.layout.Title) + ",\"lines\":[";
  for (std::size_t i = 0; i < d.layout.Lines.size(); ++i) out += std::string(i ? "," : "") + Json(d.layout.Lines[i]);
  out += std::string("],\"client\":[") + std::to_string(d.layout.Client.Width) + "," + std::to_string(d.layout.Client.Height) +
         "],\"buttons\":[";
  for (std::size_t i = 0; i < d.layout.Buttons.size(); ++i) {
    const auto index = static_cast<int>(i);
    out += std::string(i ? "," : "") + "{\"caption\":" + Json(d.layout.Buttons[i].Caption.Text) +
           ",\"accessKey\":" + std::to_string(d.layout.Buttons[i].Caption.AccessKey) +
           ",\"bounds\":" + Json(d.layout.Buttons[i].Bounds) + ",\"focused\":" + Json(d.focused == index) +
           ",\"default\":" + Json(d.isDefault == index) + "}";
  }
  return out + "]}}";
}

bool Screenshot(const std::string& path) {
  const HeadlessFormPeer* form = Headless().ActiveForm();
  if (!form) return false;
  std::ofstream file(path, std::ios::binary);
  file << "P6\n" << form->picture.Width << " " << form->picture.Height << "\n255\n";
  const auto* words = reinterpret_cast<const std::uint32_t*>(form->picture.Pixels.data());
  for (std::size_t i = 0, n = form->picture.Pixels.size() / 4; i < n; ++i) {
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
      {"Down", TKey::Down},     {"Escape", TKey::Escape}, {"Return", TKey::Return}, {"space", TKey::Space}};
  for (const auto& [text, k] : named)
    if (rest == text) return key.Key = k, true;
  if (rest == "F4") return altF4 = key.Alt, true;
  if (rest.size() == 1 && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    key.Key = TKey::Letter;
    key.Letter = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    return true;
  }
  return false;
}

// The dialog's button under (x, y), or -1.
int DialogButtonAt(const HeadlessDialog& d, int x, int y) {
  for (std::size_t i = 0; i < d.layout.Buttons.size(); ++i) {
    const TRect& b = d.layout.Buttons[i].Bounds;
    if (x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom) return static_cast<int>(i);
  }
  return -1;
}

// The topmost visible child of `form` under (x, y), or null.
HeadlessPeer* ChildAt(HeadlessFormPeer& form, int x, int y) {
  for (auto it = form.children.rbegin(); it != form.children.rend(); ++it) {
    const TRect& b = (*it)->bounds;
    if ((*it)->visible && x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom) return *it;
  }
  return nullptr;
}

void DialogFocus(HeadlessDialog& d, int index) {
  d.focused = index;
  d.isDefault = d.events->DefaultButton(index);
}

void Reply(const std::string& answer) { *Headless().output << answer << std::endl; }

// Carries out one command. Its answer goes out first, before what it does: a handler it runs may
// open a dialog, whose loop reads the next commands. What a command did shows from the next one on.
void Execute(const std::string& line) {
  HeadlessScreen& screen = Headless();
  std::istringstream words(line);
  std::string command;
  words >> command;
  HeadlessFormPeer* form = screen.ActiveForm();
  HeadlessDialog* dialog = screen.open ? &*screen.open : nullptr;
  if (command == "state") return Reply(State());
  if (command == "screenshot") {
    std::string path;
    words >> path;
    return Reply(!path.empty() && Screenshot(path) ? "ok" : "error no active form, or " + path + " cannot be written");
  }
  if (command == "click") {
    int x = 0, y = 0;
    if (!(words >> x >> y)) return Reply("error click takes X Y");
    if (!dialog && !form) return Reply("error no active window");
    Reply("ok");
    if (dialog) {
      const int button = DialogButtonAt(*dialog, x, y);
      if (button >= 0) dialog->answer = dialog->layout.Buttons[static_cast<std::size_t>(button)].Result;
      return;
    }
    HeadlessPeer* child = ChildAt(*form, x, y);
    // A press gives the focus to a button and to the strip; the release presses the button.
    if (child) form->MoveFocus(child);
    if (auto* button = dynamic_cast<HeadlessButtonPeer*>(child)) button->events.Clicked();
    return;
  }
  if (command == "key") {
    std::string name;
    words >> name;
    TKeyPress key;
    bool altF4 = false;
    if (!ParseKey(name, key, altF4)) return Reply("error no such key: " + name);
    if (!dialog && !form) return Reply("error no active window");
    Reply("ok");
    if (dialog) {
      if (altF4) {
        dialog->answer = mrCancel;
        return;
      }
      const TDialogAction action = dialog->events->KeyPressed(key, dialog->focused);
      if (action.What == TDialogAction::Answer) dialog->answer = static_cast<TModalResult>(action.Value);
      else if (action.What == TDialogAction::Focus) DialogFocus(*dialog, action.Value);
      return;
    }
    if (altF4) return form->Close();
    form->events.KeyPressed(key);  // a key the rules leave does nothing on these windows
    return;
  }
  if (command == "close") {
    if (!dialog && !form) return Reply("error no active window");
    Reply("ok");
    if (dialog) dialog->answer = mrCancel;
    else form->Close();
    return;
  }
  if (command == "away") {
    if (!dialog && !form) return Reply("error no active window");
    Reply("ok");
    if (dialog) {
      const int had = dialog->focused;
      DialogFocus(*dialog, -1);
      DialogFocus(*dialog, had);
      return;
    }
    form->active = false;
    DeliverPending();
    form->MoveFocus(nullptr);
    form->active = true;  // reported before the next command is read
    return;
  }
  if (command == "menu") {
    if (dialog || !form || !form->menu) return Reply("error no menu takes input");
    const std::vector<HeadlessMenuItemPeer*>* items = &dynamic_cast<HeadlessMenuBarPeer*>(form->menu)->items;
    HeadlessMenuItemPeer* chosen = nullptr;
    for (std::string name; words >> name;) {
      chosen = nullptr;
      for (HeadlessMenuItemPeer* item : *items)
        if (item->caption.Text == name) chosen = item;
      if (!chosen) return Reply("error no menu entry " + name);
      items = &chosen->items;
    }
    if (!chosen || !chosen->items.empty()) return Reply("error the menu names no entry to choose");
    Reply("ok");
    return chosen->events.Chosen();
  }
  Reply("error no such command: " + command);
}

}  // namespace

void RunCommands() {
  HeadlessScreen& screen = Headless();
  for (;;) {
    DeliverPending();
    if (screen.quit || screen.ended || (screen.open && screen.open->answer != mrNone)) return;
    std::string line;
    if (!std::getline(*screen.input, line)) {
      screen.ended = true;
      return;
    }
    if (!line.empty()) Execute(line);
  }
}
