// The message dialog's buttons, text lines, layout and keys.
#include "toolkit/dialogs.h"

#include <algorithm>

#include "toolkit/forms.h"
#include "runtime/arithmetic.h"

namespace {
struct ButtonKind {
  TMsgDlgBtn button;
  const char* caption;
  TModalResult result;
};
constexpr ButtonKind kButtons[] = {
    {mbYes, "&Yes", mrYes}, {mbNo, "&No", mrNo}, {mbOK, "OK", mrOk}, {mbCancel, "Cancel", mrCancel}};

// The program speaks English and Russian: a text with a Cyrillic letter (code page 1251's
// 0xC0-0xFF, Ё and ё) is Russian, one without is left unnamed.
String TextLanguage(const std::vector<String>& lines) {
  for (const String& line : lines)
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0xC0 || byte == 0xA8 || byte == 0xB8) return "ru";
    }
  return "";
}
}  // namespace

TMessageDialog::TMessageDialog(String title, const String& message, const TMsgDlgButtons& buttons)
    : title_(std::move(title)) {
  String line;
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] != '\r') {
      line += message[i];
      continue;
    }
    lines_.push_back(line);
    line.clear();
    if (i + 1 < message.size() && message[i + 1] == '\n') ++i;
  }
  lines_.push_back(line);
  for (const ButtonKind& kind : kButtons)
    if (buttons.contains(kind.button)) buttons_.push_back({kind.caption, TCaption::Parse(kind.caption).Key(), kind.result});
  if (buttons.contains(mbCancel)) escape_ = mrCancel;
  else if (buttons.contains(mbNo)) escape_ = mrNo;
  else if (buttons.contains(mbOK)) escape_ = mrOk;
}

TDialogAction TMessageDialog::KeyPressed(const TKeyPress& key, int focused) const {
  if (key.Key == TKey::Escape && !key.Alt && !key.Control && !key.Shift) return {TDialogAction::Answer, escape_};
  if (key.Key == TKey::Letter && !key.Control && !key.Shift)
    for (const Button& button : buttons_)
      if (button.AccessKey && button.AccessKey == key.Letter) return {TDialogAction::Answer, button.Result};
  if (key.Alt || key.Control || buttons_.empty()) return {};
  const int n = static_cast<int>(buttons_.size());
  const bool onButton = focused >= 0 && focused < n;
  const int from = onButton ? focused : 0;
  if (key.Key == TKey::Tab) return {TDialogAction::Focus, StepInRing(from, key.Shift ? -1 : 1, n)};
  if (key.Shift) return {};
  switch (key.Key) {
    case TKey::Return:
      // With no button focused (the window itself has the focus), Enter presses the default one.
      return {TDialogAction::Answer, buttons_[static_cast<std::size_t>(DefaultButton(focused))].Result};
    case TKey::Space:
      return onButton ? TDialogAction{TDialogAction::Answer, buttons_[static_cast<std::size_t>(focused)].Result}
                      : TDialogAction{};
    case TKey::Right:
    case TKey::Down:
      return {TDialogAction::Focus, StepInRing(from, 1, n)};
    case TKey::Left:
    case TKey::Up:
      return {TDialogAction::Focus, StepInRing(from, -1, n)};
    default:
      return {};
  }
}

int TMessageDialog::DefaultButton(int focused) const {
  const int n = static_cast<int>(buttons_.size());
  return focused >= 0 && focused < n ? focused : (n ? 0 : -1);
}

TDialogLayout TMessageDialog::Layout(TBackend& backend) const {
  const int ppi = backend.ControlPixelsPerInch();
  const auto scaled = [ppi](int pixels) { return MulDivRound(pixels, ppi, 96); };
  const int margin = scaled(16), spacing = scaled(16), bottom = scaled(12);

  TDialogLayout layout;
  layout.Title = title_;
  layout.Lines = lines_;
  layout.Language = TextLanguage(lines_);
  TSize text = backend.MessageTextSize(lines_, 0);
  const int limit = backend.ScreenSize().Width / 2;
  if (text.Width > limit) {  // only a line wider than half the screen wraps
    layout.WrapWidth = limit;
    text = backend.MessageTextSize(lines_, limit);
  }
  layout.TextBounds = {margin, margin, margin + text.Width, margin + text.Height};

  // Buttons of equal width, at least 75 pixels wide; as high as the back end's push buttons are.
  TSize button{scaled(75), 0};
  for (const Button& kind : buttons_) {
    const TSize natural = backend.MessageButtonSize(TCaption::Parse(kind.Caption));
    button.Width = std::max(button.Width, natural.Width);
    button.Height = std::max(button.Height, natural.Height);
  }
  const int count = static_cast<int>(buttons_.size());
  const int row = count * button.Width + std::max(0, count - 1) * spacing;
  const int content = std::max(text.Width, row);
  const int top = layout.TextBounds.Bottom + spacing;
  int left = margin + (content - row) / 2;
  for (const Button& kind : buttons_) {
    layout.Buttons.push_back({TCaption::Parse(kind.Caption), {left, top, left + button.Width, top + button.Height}, kind.Result});
    left += button.Width + spacing;
  }
  layout.Client = {content + 2 * margin, top + (count ? button.Height : -spacing) + bottom};
  return layout;
}

TModalResult MessageDlg(const String& message, const TMsgDlgButtons& buttons) {
  const TMessageDialog dialog(Application->Title(), message, buttons);
  TForm* owner = Application->ActiveForm();
  if (!owner) owner = Application->MainForm();
  return Backend().ShowMessageDialog(dialog.Layout(Backend()), dialog, owner ? owner->Peer() : nullptr);
}
