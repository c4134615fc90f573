// The application icon, drawn at any size: a 4 x 4 board of raised tiles with the gap showing a
// bit of meadow. Designed at 32 x 32, where it is drawn pixel for pixel as designed; at any other
// size every edge falls on a whole pixel and no line is thinner than one, so it stays sharp.
#include <cstdint>
#include <cstring>

#include "resources/resources.h"

namespace resources {
namespace {

// The design's eight colours, 0xFFRRGGBB.
constexpr std::uint32_t kOutline = 0xFF202020, kFace = 0xFFF0C040, kHighlight = 0xFFFFF0B0, kShadow = 0xFFA07010,
                        kMark = 0xFF303060, kMeadow = 0xFF3C8C3C, kGrass = 0xFF8CC85A;

}  // namespace

TRgbImage Icon(int size) {
  TRgbImage icon;
  icon.Width = icon.Height = size;
  icon.Layout = TPixelLayout::Xrgb32;
  std::vector<std::uint32_t> px(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  // A length of the design (32 units across) in whole pixels, rounded to the nearest.
  const auto at = [size](int units) { return (units * size * 2 + 32) / 64; };
  // Lines one unit wide at 32: never thinner than a pixel.
  const int line = at(1) > 0 ? at(1) : 1;
  for (int cell = 0; cell < 16; ++cell) {
    const int column = cell % 4, row = cell / 4;
    const int left = at(8 * column), right = at(8 * column + 8), top = at(8 * row), bottom = at(8 * row + 8);
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        std::uint32_t colour;
        if (cell == 15) {
          // The meadow's stripes: at 32, a pixel (x, y) of the cell is grass where (x + 2y) mod 5 < 2.
          colour = ((x - left + 2 * (y - top)) * 32) % (5 * size) < 2 * size ? kGrass : kMeadow;
        } else if (x >= right - line || y >= bottom - line) {
          colour = kOutline;
        } else if (x < left + line || y < top + line) {
          colour = kHighlight;
        } else if (x >= right - 2 * line || y >= bottom - 2 * line) {
          colour = kShadow;
        } else {
          // A mark for the number: one to three units wide, two high, on the face.
          const int marks = cell % 3 + 1;
          const bool mark = x >= left + at(2) && x < left + at(2 + marks) && y >= top + at(3) && y < top + at(5);
          colour = mark ? kMark : kFace;
        }
        px[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)] = colour;
      }
    }
  }
  icon.Pixels.resize(px.size() * 4);
  std::memcpy(icon.Pixels.data(), px.data(), icon.Pixels.size());
  return icon;
}

}  // namespace resources
