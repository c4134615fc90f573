// The modal message dialog: what it holds, how it is laid out and how it answers keys, for every
// back end.
#pragma once

#include <set>
#include <vector>

#include "toolkit/backend.h"
#include "runtime/text.h"

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };
using TMsgDlgButtons = std::set<TMsgDlgBtn>;

// What a message dialog shows and how it answers; the back end draws it and runs it modally.
class TMessageDialog : public TDialogEvents {
 public:
  struct Button {
    String Caption;      // "&" marks the access key
    char AccessKey;      // 'A' .. 'Z', or 0
    TModalResult Result;
  };

  // `message` in code page 1251, lines split by CR (or CR LF). The buttons stand in the order
  // Yes, No, OK, Cancel; the first is the default and has the focus first. Cancel (or else No,
  // or else OK) answers Esc.
  TMessageDialog(String title, const String& message, const TMsgDlgButtons& buttons);

  const String& Title() const { return title_; }
  const std::vector<String>& Lines() const { return lines_; }
  const std::vector<Button>& Buttons() const { return buttons_; }
  // What `key` does while button `focused` (-1: none) has the focus: Esc answers at any time, a
  // button's letter (with or without Alt) answers with it, Enter with the focused button (with
  // none focused, the default one: DefaultButton(-1)); Tab, Shift+Tab and the arrows move the
  // focus round the buttons; Space presses the focused button, and only a focused one.
  TDialogAction KeyPressed(const TKeyPress& key, int focused) const override;
  // The focused button, or the first while none has the focus.
  int DefaultButton(int focused) const override;
  // The dialog on the back end's screen: the text in the message font at the margins, wrapped
  // only where a line is wider than half the screen, and below it one centred row of buttons of
  // equal width. Margins and the buttons' least width are those of a 96 pixels-per-inch screen,
  // scaled as the window system scales its own controls; the buttons are as high as the back
  // end's push buttons are.
  TDialogLayout Layout(TBackend& backend) const;

 private:
  String title_;
  std::vector<String> lines_;
  std::vector<Button> buttons_;
  TModalResult escape_ = mrCancel;
};

// Asks the user `message` (code page 1251, lines split by CR) in a modal dialog titled with the
// application's title, centred on the screen, without an icon or a sound, over the active form
// (or else the main form), which takes no input meanwhile. Closing the dialog from its frame
// answers mrCancel.
TModalResult MessageDlg(const String& message, const TMsgDlgButtons& buttons);
