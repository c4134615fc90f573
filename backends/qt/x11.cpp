// The task-bar name on X11 for task bars that read only the ICCCM icon name (WM_ICON_NAME);
// Qt sets the EWMH one itself.
#include "backends/qt/x11.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

#include "backends/qt/qt_backend.h"

void SetX11IconName(QWidget* window, const String& name) {
  // Only Qt's xcb platform has X windows: others may answer as X11 too (the offscreen one, for its
  // OpenGL, without a connection and with windows that are no X windows).
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection() || !window->windowHandle()) return;
  // WM_ICON_NAME and STRING are predefined atoms: no round trip to the X server.
  const QByteArray latin1 = ToQString(name).toLatin1();
  xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                      XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(latin1.size()),
                      latin1.constData());
  xcb_flush(x11->connection());
}
