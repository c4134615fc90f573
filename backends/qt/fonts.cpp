// Fonts on Qt: the window font's stand-in, carried inside the program, and the desktop's
// message-box font.
#include <QApplication>
#include <QFontDatabase>
#include <cstdio>
#include <dlfcn.h>
#include <future>
#include <span>

#include "backends/qt/qt_backend.h"

namespace platform_data {
extern const std::span<const unsigned char> WindowFontData;  // compiled in by the build
}

namespace {
// The window font is "MS Sans Serif"; we carry a stand-in whose "0" is 13 pixels
// high at -11, as the window's layout expects.
const QString& StandInFamily() {
  static const QString family = [] {
    using platform_data::WindowFontData;
    const int id = QFontDatabase::addApplicationFontFromData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(WindowFontData.data()),
                                static_cast<qsizetype>(WindowFontData.size())));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) std::fprintf(stderr, "zorvanka: the built-in window font could not be loaded\n");
    return families.value(0, QStringLiteral("Sans Serif"));
  }();
  return family;
}
}  // namespace

QFont ToQFont(const TFont& font) {
  QFont result(font.Name() == "MS Sans Serif" ? StandInFamily() : ToQString(font.Name()));
  result.setPixelSize(font.Height() < 0 ? -font.Height() : font.Height());
  result.setBold(font.Style() & fsBold);
  result.setItalic(font.Style() & fsItalic);
  result.setUnderline(font.Style() & fsUnderline);
  result.setStrikeOut(font.Style() & fsStrikeOut);
  return result;
}

// fontconfig reads its whole configuration (some fifty XML files on a desktop) and its caches the
// first time anyone asks it for a font, which Qt does when the stand-in is added, on the way to
// the first frame. A thread of its own does that meanwhile. It is the very configuration Qt would
// have read (a process has one current fontconfig configuration), so every face, fallback and
// rendering setting stays as it was. The library is the one Qt's GUI library brought in, hence
// the look-up by name.
std::future<void> LoadFontConfiguration() {
  return std::async(std::launch::async, [] {
    if (auto* init = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "FcInit"))) init();
  });
}

// Qt fills its font database with every installed face the first time a font is matched, so the
// more fonts a desktop has, the longer that takes. QFontDatabase is thread-safe: a thread adds the
// stand-in and fills the database while the main thread builds the window (the menu bar first asks
// the session bus about a global menu), and the main thread's first match waits only for the rest.
// The stand-in goes in first, as it did on the main thread, so every match comes out the same.
std::future<void> FillFontDatabase() {
  return std::async(std::launch::async, [] {
    (void)StandInFamily();
    (void)QFontDatabase::families();
  });
}

QFont MessageFont() { return QApplication::font("QMessageBoxLabel"); }
