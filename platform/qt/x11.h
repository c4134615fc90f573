// What only X11 has: the task-bar name of a window, apart from its title.
#pragma once

#include <QWidget>

#include "platform/rtl/runtime.h"

// Names `window` on the task bar by its icon name; does nothing where the window system is not X11.
void SetX11TaskBarName(QWidget* window, const String& name);
