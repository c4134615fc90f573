// The modal message dialog.
#pragma once

#include <set>

#include "platform/runtime.h"

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };
using TMsgDlgButtons = std::set<TMsgDlgBtn>;

// Asks the user `message` (code page 1251, lines split by CR) in a modal dialog titled with the
// application's title, centred on the screen; the main form takes no input meanwhile. The first
// button is the default; Cancel (or else No, or else OK) answers Esc. Closing the dialog from its
// frame answers mrCancel. No type shows an icon or makes a sound (the program uses mtCustom).
TModalResult MessageDlg(const String& message, TMsgDlgType type, const TMsgDlgButtons& buttons, int helpContext);
