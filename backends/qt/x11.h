// What only X11 has: the ICCCM icon name of a window, apart from its title.
#pragma once

#include <QMargins>
#include <QWidget>
#include <optional>

#include "runtime/text.h"

// Sets `window`'s WM_ICON_NAME to `name` (code page 1251); does nothing where the window system
// is not X11.
void SetX11IconName(QWidget* window, const String& name);

// The frame the window manager will put around `window` (created, not yet mapped), as it says
// when asked (_NET_REQUEST_FRAME_EXTENTS), waiting for its answer a moment at the most; nothing
// where the window system is not X11 or the window manager does not say.
std::optional<QMargins> X11FrameExtents(QWidget* window);
