// What only X11 has: the ICCCM icon name of a window, apart from its title.
#pragma once

#include <QWidget>

#include "runtime/text.h"

// Sets `window`'s WM_ICON_NAME to `name` (code page 1251); does nothing where the window system
// is not X11.
void SetX11IconName(QWidget* window, const String& name);
