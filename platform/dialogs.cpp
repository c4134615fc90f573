// The message dialog's buttons, text lines and keys.
#include "platform/dialogs.h"

#include "platform/forms.h"

namespace {
struct ButtonKind {
  TMsgDlgBtn button;
  const char* caption;
  TModalResult result;
};
constexpr ButtonKind kButtons[] = {
    {mbYes, "&Yes", mrYes}, {mbNo, "&No", mrNo}, {mbOK, "OK", mrOk}, {mbCancel, "Cancel", mrCancel}};

char AccessKeyOf(const String& caption) {
  const auto amp = caption.find('&');
  if (amp == String::npos || amp + 1 >= caption.size()) return 0;
  const char c = caption[amp + 1];
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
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
    if (buttons.contains(kind.button)) buttons_.push_back({kind.caption, AccessKeyOf(kind.caption), kind.result});
  if (buttons.contains(mbCancel)) escape_ = mrCancel;
  else if (buttons.contains(mbNo)) escape_ = mrNo;
  else if (buttons.contains(mbOK)) escape_ = mrOk;
}

TMessageDialog::Action TMessageDialog::KeyDown(const TKeyPress& key, int focused) const {
  if (key.Key == TKey::Escape && !key.Alt && !key.Control && !key.Shift) return {Action::Answer, escape_};
  if (key.Key == TKey::Letter && !key.Control && !key.Shift)
    for (const Button& button : buttons_)
      if (button.AccessKey && button.AccessKey == key.Letter) return {Action::Answer, button.Result};
  if (key.Alt || key.Control || key.Shift || buttons_.empty()) return {};
  const int n = static_cast<int>(buttons_.size());
  const int from = focused >= 0 && focused < n ? focused : 0;
  switch (key.Key) {
    case TKey::Right:
    case TKey::Down:
      return {Action::Focus, StepRound(from, 1, n)};
    case TKey::Left:
    case TKey::Up:
      return {Action::Focus, StepRound(from, -1, n)};
    default:
      return {};
  }
}

TModalResult MessageDlg(const String& message, const TMsgDlgButtons& buttons) {
  return Backend().ShowMessageDialog(TMessageDialog(Application->Title(), message, buttons));
}
