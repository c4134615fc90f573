// The task-bar name on X11: the window's icon name, set on the X server directly.
#include "platform/qt/x11.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>
#include <cstdlib>
#include <cstring>

#include "platform/qt/qt_backend.h"

void SetX11TaskBarName(QWidget* window, const String& name) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !window->windowHandle()) return;
  xcb_connection_t* connection = x11->connection();
  // Both names asked for at once: one round trip to the X server before the first frame, not two.
  auto ask = [connection](const char* atom) {
    return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(atom)), atom);
  };
  auto answer = [connection](xcb_intern_atom_cookie_t cookie) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
  };
  const xcb_intern_atom_cookie_t iconName = ask("_NET_WM_ICON_NAME"), utf8String = ask("UTF8_STRING");
  const xcb_atom_t iconNameAtom = answer(iconName), utf8StringAtom = answer(utf8String);
  const QByteArray utf8 = ToQString(name).toUtf8();
  const auto id = static_cast<xcb_window_t>(window->winId());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, iconNameAtom, utf8StringAtom, 8,
                      static_cast<std::uint32_t>(utf8.size()), utf8.constData());
  const QByteArray latin1 = ToQString(name).toLatin1();
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(latin1.size()), latin1.constData());
  xcb_flush(connection);
}
