// The toolkit's windows as JSON, for a harness' Player on whatever back end forwards the request.
#include <algorithm>
#include <cstdio>
#include <string>

#include "toolkit/drawn.h"
#include "toolkit/forms.h"
#include "runtime/codepage.h"

namespace {

std::string Json(const String& text) {
  std::string out = "\"";
  for (const char c : Cp1251ToUtf8(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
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
  char out[4 * 12 + 6];
  std::snprintf(out, sizeof out, "[%d,%d,%d,%d]", r.Left, r.Top, r.Right, r.Bottom);
  return out;
}
std::string Json(bool b) { return b ? "true" : "false"; }
std::string Json(const TCaption& c) {
  return "\"caption\":" + Json(c.Text) + ",\"accessKey\":" + std::to_string(c.AccessKey);
}

std::string MenuJson(const TMenuItem& parent) {
  std::string out = "[";
  for (int i = 0; i < parent.Count(); ++i) {
    const TMenuItem& item = *parent.Items(i);
    out += (i ? ",{" : "{") + Json(TCaption::Parse(item.Caption()));
    if (const TRect b = item.Peer()->Bounds(); !b.Empty()) out += ",\"bounds\":" + Json(b) + ",\"open\":" + Json(item.Peer()->Open());
    if (item.Count()) out += ",\"items\":" + MenuJson(item);
    out += "}";
  }
  return out + "]";
}

std::string FormJson(const TForm& form) {
  std::string out = "{\"title\":" + Json(form.Caption()) + ",\"active\":" + Json(form.Active()) +
                    ",\"visible\":" + Json(form.Visible()) + ",\"frame\":[" + std::to_string(std::max(0, form.Left())) +
                    "," + std::to_string(std::max(0, form.Top())) + "],\"client\":[" + std::to_string(form.ClientWidth()) +
                    "," + std::to_string(form.ClientHeight()) + "],\"focused\":" + Json(form.ActiveControl() == nullptr) +
                    ",\"menu\":" + (form.Menu() ? MenuJson(*form.Menu()->Items()) : "[]") + ",\"children\":[";
  bool first = true;
  for (int i = 0; i < form.ControlCount(); ++i) {
    const auto* control = dynamic_cast<const TWinControl*>(form.Controls(i));
    if (!control) continue;
    const auto* button = dynamic_cast<const TButton*>(control);
    out += std::string(first ? "" : ",") + "{\"kind\":" + (button ? "\"button\"" : "\"strip\"") +
           ",\"name\":" + Json(control->Name()) + ",\"bounds\":" + Json(control->BoundsRect()) +
           ",\"visible\":" + Json(control->Visible()) + ",\"focused\":" + Json(control->Peer()->HasFocus());
    if (dynamic_cast<const TToolBar*>(control)) out += ",\"caption\":" + Json(control->Caption());  // a screen reader's name
    if (button) {
      const TCaption caption = TCaption::Parse(button->Caption());
      out += ",\"text\":" + Json(caption.Text) + ",\"accessKey\":" + std::to_string(caption.AccessKey) +
             ",\"default\":" + Json(button->ShowsAsDefault());
    }
    out += "}";
    first = false;
  }
  return out + "]}";
}

}  // namespace

String ToolkitState() {
  std::string out = "{\"forms\":[";
  bool first = true;
  for (int i = 0; i < Application->ComponentCount(); ++i) {
    const auto* form = dynamic_cast<const TForm*>(Application->Components(i));
    if (!form || form->IsClosed()) continue;
    if (!first) out += ',';
    out += FormJson(*form);
    first = false;
  }
  out += "],\"dialog\":";
  const TDialogRecord& d = LastDialog();
  if (!d.Open) return out + "null}";
  out += "{\"title\":" + Json(d.Layout.Title) + ",\"lines\":[";
  for (std::size_t i = 0; i < d.Layout.Lines.size(); ++i) {
    if (i) out += ',';
    out += Json(d.Layout.Lines[i]);
  }
  out += "],\"client\":[" + std::to_string(d.Layout.Client.Width) + "," + std::to_string(d.Layout.Client.Height) +
         "],\"buttons\":[";
  for (std::size_t i = 0; i < d.Layout.Buttons.size(); ++i) {
    const auto index = static_cast<int>(i);
    out += std::string(i ? ",{" : "{") + Json(d.Layout.Buttons[i].Caption) + ",\"bounds\":" + Json(d.Layout.Buttons[i].Bounds) +
           ",\"focused\":" + Json(d.Focused == index) + ",\"default\":" + Json(d.Default == index) + "}";
  }
  return out + "]}}";
}
