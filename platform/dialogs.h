// The modal message dialog: what it holds and how it answers keys, for every back end.
#pragma once

#include <set>
#include <vector>

#include "platform/backend.h"
#include "platform/rtl/runtime.h"

enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };
using TMsgDlgButtons = std::set<TMsgDlgBtn>;

// What a message dialog shows and how it answers; the back end draws it and runs it modally.
class TMessageDialog {
 public:
  struct Button {
    String Caption;      // "&" marks the access key
    char AccessKey;      // 'A' .. 'Z', or 0
    TModalResult Result;
  };
  // What a key does in the dialog.
  struct Action {
    enum Kind { None, Answer, Focus } What = None;
    int Value = 0;  // the answer (a TModalResult), or the button that takes the focus
  };

  // `message` in code page 1251, lines split by CR (or CR LF). The buttons stand in the order
  // Yes, No, OK, Cancel; the first is the default and has the focus first. Cancel (or else No,
  // or else OK) answers Esc.
  TMessageDialog(String title, const String& message, const TMsgDlgButtons& buttons);

  const String& Title() const { return title_; }
  const std::vector<String>& Lines() const { return lines_; }
  const std::vector<Button>& Buttons() const { return buttons_; }
  // What `key` does while button `focused` has the focus: Esc answers at any time, a button's
  // letter (with or without Alt) answers with it, the arrows move the focus round the buttons.
  // Tab, Space and Enter are the back end's own (they work there as on any push button).
  Action KeyDown(const TKeyPress& key, int focused) const;

 private:
  String title_;
  std::vector<String> lines_;
  std::vector<Button> buttons_;
  TModalResult escape_ = mrCancel;
};

// Asks the user `message` (code page 1251, lines split by CR) in a modal dialog titled with the
// application's title, centred on the screen, without an icon or a sound; the main form takes
// no input meanwhile. Closing the dialog from its frame answers mrCancel.
TModalResult MessageDlg(const String& message, const TMsgDlgButtons& buttons);
