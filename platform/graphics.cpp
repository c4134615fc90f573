// Drawing helpers: fonts, and resampling bitmaps with a separable triangle
// filter, bilinear when enlarging and averaging over the covered source pixels when reducing, so a
// scaled picture stays smooth.
#include "platform/graphics.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/arithmetic.h"

// ---- TFont -----------------------------------------------------------------------------------

TFont::TFont(int pixelsPerInch) : pixelsPerInch_(pixelsPerInch) {}

void TFont::Changed() {
  if (OnChange) OnChange();
}
void TFont::SetName(const String& name) {
  if (name_ != name) name_ = name, Changed();
}
void TFont::SetHeight(int height) {
  if (height_ != height) height_ = height, Changed();
}
void TFont::SetSize(int points) { SetHeight(-MulDivRound(points, pixelsPerInch_, 72)); }
void TFont::SetColor(TColor color) {
  if (color_ != color) color_ = color, Changed();
}
void TFont::SetStyle(TFontStyles style) {
  if (style_ != style) style_ = style, Changed();
}
void TFont::SetCharset(std::uint8_t charset) {
  if (charset_ != charset) charset_ = charset, Changed();
}
void TFont::Assign(const TFont& other) {
  if (*this == other) return;
  name_ = other.name_;
  height_ = other.height_;
  color_ = other.color_;
  style_ = other.style_;
  charset_ = other.charset_;
  Changed();
}
bool TFont::operator==(const TFont& o) const {
  return name_ == o.name_ && height_ == o.height_ && color_ == o.color_ &&
         style_ == o.style_ && charset_ == o.charset_;
}

// ---- resampling ------------------------------------------------------------------------------

namespace {
// For each destination index along one axis: the first source index and the weights from there.
struct Taps {
  std::vector<int> first;
  std::vector<std::vector<float>> weights;
};

Taps TapsFor(int source, int destination) {
  Taps taps;
  const double scale = static_cast<double>(source) / destination;
  const double radius = std::max(1.0, scale);
  for (int i = 0; i < destination; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    const int from = static_cast<int>(std::ceil(centre - radius)), to = static_cast<int>(std::floor(centre + radius));
    std::vector<float> weights(static_cast<std::size_t>(to - from + 1));
    double sum = 0;
    for (int j = from; j <= to; ++j) {
      const double w = std::max(0.0, 1.0 - std::abs(j - centre) / radius);
      weights[static_cast<std::size_t>(j - from)] = static_cast<float>(w);
      sum += w;
    }
    for (float& w : weights) w = static_cast<float>(w / sum);
    taps.first.push_back(from);
    taps.weights.push_back(std::move(weights));
  }
  return taps;
}
}  // namespace

TRgbImage ResampleBitmap(const TRgbImage& source, int width, int height) {
  if (source.Width == width && source.Height == height) return source;
  TRgbImage out;
  out.Width = width, out.Height = height, out.Layout = source.Layout;
  const int bpp = source.BytesPerPixel(), channels = 3;
  out.Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(bpp), 0xFF);
  if (width <= 0 || height <= 0 || source.Width <= 0 || source.Height <= 0) return out;
  const Taps across = TapsFor(source.Width, width), down = TapsFor(source.Height, height);
  auto clampX = [&](int x) { return std::clamp(x, 0, source.Width - 1); };
  auto clampY = [&](int y) { return std::clamp(y, 0, source.Height - 1); };
  // Rows first: each source row to the new width (in floats), then the columns to the new height.
  std::vector<float> rows(static_cast<std::size_t>(source.Height) * static_cast<std::size_t>(width) * channels);
  for (int y = 0; y < source.Height; ++y) {
    const unsigned char* row = &source.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(source.Width) * static_cast<std::size_t>(bpp)];
    for (int x = 0; x < width; ++x) {
      float sum[channels] = {0, 0, 0};
      const auto& weights = across.weights[static_cast<std::size_t>(x)];
      for (std::size_t k = 0; k < weights.size(); ++k) {
        const unsigned char* p = row + static_cast<std::size_t>(clampX(across.first[static_cast<std::size_t>(x)] + static_cast<int>(k))) * static_cast<std::size_t>(bpp);
        for (int c = 0; c < channels; ++c) sum[c] += weights[k] * p[c];
      }
      float* to = &rows[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * channels];
      for (int c = 0; c < channels; ++c) to[c] = sum[c];
    }
  }
  for (int y = 0; y < height; ++y) {
    const auto& weights = down.weights[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      float sum[channels] = {0, 0, 0};
      for (std::size_t k = 0; k < weights.size(); ++k) {
        const int sy = clampY(down.first[static_cast<std::size_t>(y)] + static_cast<int>(k));
        const float* p = &rows[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * channels];
        for (int c = 0; c < channels; ++c) sum[c] += weights[k] * p[c];
      }
      unsigned char* to = &out.Pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * static_cast<std::size_t>(bpp)];
      for (int c = 0; c < channels; ++c) to[c] = static_cast<unsigned char>(std::clamp(std::lround(sum[c]), 0L, 255L));
    }
  }
  return out;
}
