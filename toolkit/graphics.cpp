// Drawing helpers: fonts, and resampling bitmaps with a separable triangle
// filter, bilinear when enlarging and averaging over the covered source pixels when reducing, so a
// scaled picture stays smooth.
#include "toolkit/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/arithmetic.h"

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
// For each destination index along one axis, its taps: the source offsets (in bytes, already
// clamped to the edge) and their weights, `count` of them from `first` in flat tables. Taps of
// weight 0 are left out (adding 0 changes no sum), so the loops run only over what counts.
struct Taps {
  std::vector<int> first, count;
  std::vector<std::size_t> offset;
  std::vector<float> weight;
};

Taps TapsFor(int source, int destination, std::size_t stride) {
  Taps taps;
  const double scale = static_cast<double>(source) / destination;
  const double radius = std::max(1.0, scale);
  std::vector<float> weights;
  for (int i = 0; i < destination; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    const int from = static_cast<int>(std::ceil(centre - radius)), to = static_cast<int>(std::floor(centre + radius));
    weights.assign(static_cast<std::size_t>(to - from + 1), 0.0f);
    double sum = 0;
    for (int j = from; j <= to; ++j) {
      const double w = std::max(0.0, 1.0 - std::abs(j - centre) / radius);
      weights[static_cast<std::size_t>(j - from)] = static_cast<float>(w);
      sum += w;
    }
    taps.first.push_back(static_cast<int>(taps.weight.size()));
    for (int j = from; j <= to; ++j) {
      const float w = static_cast<float>(weights[static_cast<std::size_t>(j - from)] / sum);
      if (w == 0.0f) continue;
      taps.weight.push_back(w);
      taps.offset.push_back(static_cast<std::size_t>(std::clamp(j, 0, source - 1)) * stride);
    }
    taps.count.push_back(static_cast<int>(taps.weight.size()) - taps.first.back());
  }
  return taps;
}

// A sum of weighted bytes (never negative) rounded half away from zero, as std::lround does, to
// a byte: exact in double, whose mantissa holds every float and a half beside it. Inlined even
// where the build optimises for size, as the loops below are (they run for every pixel).
[[gnu::always_inline]] inline unsigned char ToByte(float sum) {
  const int v = static_cast<int>(static_cast<double>(sum) + 0.5);
  return static_cast<unsigned char>(v > 255 ? 255 : v);
}
#if defined(__wasm_simd128__)
// ResampleBitmap for 32-bit pixels four lanes at a time (WebAssembly's SIMD, through the
// compiler's vector types and builtins), a pixel's four bytes in four lanes: lane by lane the same
// single-precision products and sums in the same order as the loops below, and the same bytes.
typedef float Floats4 __attribute__((vector_size(16)));
typedef int Ints4 __attribute__((vector_size(16)));
typedef unsigned char Bytes16 __attribute__((vector_size(16)));
typedef short Shorts8 __attribute__((vector_size(16)));

// A pixel's four bytes as four floats: each byte below the bits of 2^23 is exactly 2^23 + byte.
[[gnu::always_inline]] inline Floats4 PixelFloats(const unsigned char* p) {
  Bytes16 bytes = {};
  std::memcpy(&bytes, p, 4);
  const Bytes16 zero = {};
  const Bytes16 spread = __builtin_shufflevector(bytes, zero, 0, 16, 16, 16, 1, 16, 16, 16, 2, 16, 16, 16, 3, 16, 16, 16);
  const Ints4 biased = reinterpret_cast<const Ints4&>(spread) | 0x4B000000;
  return reinterpret_cast<const Floats4&>(biased) - 8388608.0f;
}

// ToByte in each lane, in single precision: for a sum s >= 0, s - trunc(s) is exact, and
// floor(s + 0.5) is trunc(s) + 1 where that remainder is at least a half. The pixel's three
// bytes are the low three of the result.
[[gnu::always_inline]] inline unsigned PixelBytes(Floats4 sum) {
  const Floats4 whole = __builtin_wasm_trunc_f32x4(sum);
  const Ints4 up = (sum - whole) >= 0.5f;  // all ones where it rounds up
  const Floats4 one = {1, 1, 1, 1};
  const Ints4 step = up & reinterpret_cast<const Ints4&>(one);
  const Floats4 most = {255, 255, 255, 255};
  const Floats4 rounded = __builtin_wasm_pmin_f32x4(whole + reinterpret_cast<const Floats4&>(step), most);
  const Ints4 value = __builtin_wasm_trunc_saturate_s_i32x4_f32x4(rounded);
  const Shorts8 shorts = __builtin_wasm_narrow_s_i16x8_i32x4(value, value);
  const auto bytes = __builtin_wasm_narrow_u_i8x16_i16x8(shorts, shorts);
  unsigned pixel;
  std::memcpy(&pixel, &bytes, sizeof pixel);
  return pixel;
}

void ResampleWords(const TRgbImage& source, TRgbImage& out) {
  constexpr std::size_t bpp = 4;
  const std::size_t w = static_cast<std::size_t>(out.Width), line = w * bpp;
  const Taps across = TapsFor(source.Width, out.Width, bpp);
  const Taps down = TapsFor(source.Height, out.Height, line);
  const std::unique_ptr<Floats4[]> rows(new Floats4[static_cast<std::size_t>(source.Height) * w]);
  const std::size_t sourceLine = static_cast<std::size_t>(source.Width) * bpp;
  for (std::size_t y = 0; y < static_cast<std::size_t>(source.Height); ++y) {
    const unsigned char* row = source.Pixels.data() + y * sourceLine;
    Floats4* to = rows.get() + y * w;
    for (std::size_t x = 0; x < w; ++x) {
      const float* weight = across.weight.data() + across.first[x];
      const std::size_t* offset = across.offset.data() + across.first[x];
      Floats4 sum = {0, 0, 0, 0};
      for (int k = 0, count = across.count[x]; k < count; ++k) sum += weight[k] * PixelFloats(row + offset[k]);
      to[x] = sum;
    }
  }
  for (std::size_t y = 0; y < static_cast<std::size_t>(out.Height); ++y) {
    const std::size_t first = static_cast<std::size_t>(down.first[y]);
    const int count = down.count[y];
    const float* const weight = down.weight.data() + first;
    const std::size_t* const offset = down.offset.data() + first;
    unsigned char* to = out.Pixels.data() + y * line;
    for (std::size_t x = 0; x < w; ++x, to += bpp) {
      Floats4 sum = {0, 0, 0, 0};
      for (int k = 0; k < count; ++k) sum += weight[k] * rows[offset[k] / bpp + x];
      const unsigned pixel = PixelBytes(sum) | 0xFF000000u;  // the fourth byte 0xFF
      std::memcpy(to, &pixel, bpp);
    }
  }
}
#endif
}  // namespace

// Rows first: each source row to the new width (in floats), then the columns to the new height,
// a whole output row at a time. Every sum adds its taps in the same order as a pixel-by-pixel
// filter would, so the result does not depend on how the loops run.
TRgbImage ResampleBitmap(const TRgbImage& source, int width, int height) {
  if (source.Width == width && source.Height == height) return source;
  TRgbImage out;
  out.Width = width, out.Height = height, out.Layout = source.Layout;
  const int bpp = source.BytesPerPixel();
  constexpr std::size_t channels = 3;
  out.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(bpp));
#if defined(__wasm_simd128__)
  if (bpp == 4 && width > 0 && height > 0 && source.Width > 0 && source.Height > 0) {
    ResampleWords(source, out);  // writes every byte
    return out;
  }
#endif
  // The loops below write the three colours; a fourth byte is 0xFF, as is all of a picture made
  // from nothing.
  std::memset(out.Pixels.data(), 0xFF, out.Pixels.size());
  if (width <= 0 || height <= 0 || source.Width <= 0 || source.Height <= 0) return out;
  const std::size_t w = static_cast<std::size_t>(width), line = w * channels;
  const Taps across = TapsFor(source.Width, width, static_cast<std::size_t>(bpp));
  const Taps down = TapsFor(source.Height, height, line);
  std::vector<float> rows(static_cast<std::size_t>(source.Height) * line);
  const std::size_t sourceLine = static_cast<std::size_t>(source.Width) * static_cast<std::size_t>(bpp);
  const int* const acrossFirst = across.first.data();
  const int* const acrossCount = across.count.data();
  const float* const acrossWeight = across.weight.data();
  const std::size_t* const acrossOffset = across.offset.data();
  for (int y = 0; y < source.Height; ++y) {
    const unsigned char* row = source.Pixels.data() + static_cast<std::size_t>(y) * sourceLine;
    float* to = rows.data() + static_cast<std::size_t>(y) * line;
    for (std::size_t x = 0; x < w; ++x, to += channels) {
      const float* weight = acrossWeight + acrossFirst[x];
      const std::size_t* offset = acrossOffset + acrossFirst[x];
      float r = 0, g = 0, b = 0;
      for (int k = 0, count = acrossCount[x]; k < count; ++k) {
        const unsigned char* p = row + offset[k];
        r += weight[k] * p[0], g += weight[k] * p[1], b += weight[k] * p[2];
      }
      to[0] = r, to[1] = g, to[2] = b;
    }
  }
  std::vector<float> sums(line);
  float* const sum = sums.data();
  const std::size_t outBpp = static_cast<std::size_t>(bpp);
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    for (std::size_t i = 0; i < line; ++i) sum[i] = 0;
    const int first = down.first[y], count = down.count[y];
    for (int k = 0; k < count; ++k) {
      const float weight = down.weight[static_cast<std::size_t>(first + k)];
      const float* from = rows.data() + down.offset[static_cast<std::size_t>(first + k)];
      for (std::size_t i = 0; i < line; ++i) sum[i] += weight * from[i];
    }
    unsigned char* to = out.Pixels.data() + y * w * outBpp;
    for (const float* s = sum; s < sum + line; s += channels, to += outBpp)
      to[0] = ToByte(s[0]), to[1] = ToByte(s[1]), to[2] = ToByte(s[2]);
  }
  return out;
}
