// What only X11 has: the task-bar name for task bars that read only the ICCCM icon name
// (WM_ICON_NAME; Qt sets the EWMH one itself), and the window manager's frame before a window maps.
#include "backends/qt/x11.h"

#include <QGuiApplication>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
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

namespace {
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}
}  // namespace

std::optional<QMargins> X11FrameExtents(QWidget* window) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection() || !window->windowHandle()) return std::nullopt;
  xcb_connection_t* connection = x11->connection();
  const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS"), extents = Atom(connection, "_NET_FRAME_EXTENTS");
  if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE) return std::nullopt;
  const auto id = static_cast<xcb_window_t>(window->winId());
  xcb_client_message_event_t asked{};
  asked.response_type = XCB_CLIENT_MESSAGE;
  asked.format = 32;
  asked.window = id;
  asked.type = request;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&asked));
  xcb_flush(connection);
  // The answer is a property on the window; a window manager that sets it does so at once.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  do {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (reply && xcb_get_property_value_length(reply) == 16) {
      const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
      const QMargins frame(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
      std::free(reply);
      return frame;
    }
    std::free(reply);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}
