// Fonts on Qt: the window font's stand-in, carried inside the program.
#include <QApplication>
#include <QFontDatabase>
#include <cstdio>

#include "platform/qt/qt_backend.h"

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

QFont MessageFont() { return QApplication::font("QMessageBoxLabel"); }
