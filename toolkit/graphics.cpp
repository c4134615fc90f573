// Drawing helpers: fonts, and resampling bitmaps with a separable triangle
// filter, bilinear when enlarging and averaging over the covered source pixels when reducing, so a
// scaled picture stays smooth.
#include "toolkit/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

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

// For each destination index along one axis, its taps: the source offsets (in units of `stride`,
// already clamped to the edge) and their weights, `count` of them from `first` in flat tables.
// Taps of weight 0 are left out (adding 0 changes no sum), so the loops run only over what counts.
struct TResampler::Taps {
  std::vector<int> first, count;
  std::vector<std::size_t> offset;
  std::vector<float> weight;
};

namespace {
TResampler::Taps TapsFor(int source, int destination, std::size_t stride) {
  TResampler::Taps taps;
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

// The source rows the destination rows [top, bottom) take taps from: [first, last].
std::pair<std::size_t, std::size_t> SourceRows(const TResampler::Taps& down, int top, int bottom) {
  std::size_t first = SIZE_MAX, last = 0;
  for (int y = top; y < bottom; ++y)
    for (int k = 0; k < down.count[static_cast<std::size_t>(y)]; ++k) {
      const std::size_t row = down.offset[static_cast<std::size_t>(down.first[static_cast<std::size_t>(y)] + k)];
      first = std::min(first, row), last = std::max(last, row);
    }
  return {first, last};
}

#if defined(__wasm_simd128__)
// The resampling of 32-bit pixels four lanes at a time (WebAssembly's SIMD, through the compiler's
// vector types and builtins), a pixel's four bytes in four lanes: lane by lane the same
// single-precision products and sums in the same order as the loops of TResampler::Area, and the
// same bytes.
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

void AreaOfWords(const TRgbImage& source, TRgbImage& out, const TResampler::Taps& across,
                 const TResampler::Taps& down, const TRect& area) {
  constexpr std::size_t bpp = 4;
  const auto [firstRow, lastRow] = SourceRows(down, area.Top, area.Bottom);
  const std::size_t x0 = static_cast<std::size_t>(area.Left), w = static_cast<std::size_t>(area.Width());
  const std::unique_ptr<Floats4[]> rows(new Floats4[(lastRow - firstRow + 1) * w]);
  const std::size_t sourceLine = static_cast<std::size_t>(source.Width) * bpp;
  for (std::size_t y = firstRow; y <= lastRow; ++y) {
    const unsigned char* row = source.Pixels.data() + y * sourceLine;
    Floats4* to = rows.get() + (y - firstRow) * w;
    for (std::size_t x = 0; x < w; ++x) {
      const float* weight = across.weight.data() + across.first[x0 + x];
      const std::size_t* offset = across.offset.data() + across.first[x0 + x];
      Floats4 sum = {0, 0, 0, 0};
      for (int k = 0, count = across.count[x0 + x]; k < count; ++k) sum += weight[k] * PixelFloats(row + offset[k]);
      to[x] = sum;
    }
  }
  const std::size_t line = static_cast<std::size_t>(out.Width) * bpp;
  for (std::size_t y = static_cast<std::size_t>(area.Top); y < static_cast<std::size_t>(area.Bottom); ++y) {
    const std::size_t first = static_cast<std::size_t>(down.first[y]);
    const int count = down.count[y];
    const float* const weight = down.weight.data() + first;
    const std::size_t* const offset = down.offset.data() + first;
    unsigned char* to = out.Pixels.data() + y * line + x0 * bpp;
    for (std::size_t x = 0; x < w; ++x, to += bpp) {
      Floats4 sum = {0, 0, 0, 0};
      for (int k = 0; k < count; ++k) sum += weight[k] * rows[(offset[k] - firstRow) * w + x];
      const unsigned pixel = PixelBytes(sum) | 0xFF000000u;  // the fourth byte 0xFF
      std::memcpy(to, &pixel, bpp);
    }
  }
}
#endif
}  // namespace

TResampler::TResampler(const TRgbImage& source, int width, int height)
    : source_(source), width_(width), height_(height) {
  if (width <= 0 || height <= 0 || source.Width <= 0 || source.Height <= 0 ||
      (source.Width == width && source.Height == height))
    return;
  across_ = std::make_unique<Taps>(TapsFor(source.Width, width, static_cast<std::size_t>(source.BytesPerPixel())));
  down_ = std::make_unique<Taps>(TapsFor(source.Height, height, 1));
}

TResampler::~TResampler() = default;

// Rows first: each source row the area needs, to the area's columns (in floats), then the
// columns to the area's rows, a whole row of the area at a time. Every sum adds its taps in the
// same order as a pixel-by-pixel filter would, so the result depends neither on how the loops run
// nor on the area.
void TResampler::Area(TRgbImage& out, const TRect& within) const {
  const TRect area = within.Intersected({0, 0, width_, height_});
  if (area.Empty()) return;
  const std::size_t bpp = static_cast<std::size_t>(source_.BytesPerPixel());
  const std::size_t x0 = static_cast<std::size_t>(area.Left), w = static_cast<std::size_t>(area.Width());
  const std::size_t line = static_cast<std::size_t>(width_) * bpp;
  if (source_.Width == width_ && source_.Height == height_) {  // the same size: a copy
    for (int y = area.Top; y < area.Bottom; ++y)
      std::memcpy(out.Pixels.data() + static_cast<std::size_t>(y) * line + x0 * bpp,
                  source_.Pixels.data() + static_cast<std::size_t>(y) * line + x0 * bpp, w * bpp);
    return;
  }
  if (!across_) {  // nothing to take from: a picture made from nothing is white
    for (int y = area.Top; y < area.Bottom; ++y)
      std::memset(out.Pixels.data() + static_cast<std::size_t>(y) * line + x0 * bpp, 0xFF, w * bpp);
    return;
  }
#if defined(__wasm_simd128__)
  if (bpp == 4) return AreaOfWords(source_, out, *across_, *down_, area);
#endif
  constexpr std::size_t channels = 3;
  const Taps& across = *across_;
  const Taps& down = *down_;
  const auto [firstRow, lastRow] = SourceRows(down, area.Top, area.Bottom);
  const std::size_t areaLine = w * channels;
  std::vector<float> rows((lastRow - firstRow + 1) * areaLine);
  const std::size_t sourceLine = static_cast<std::size_t>(source_.Width) * bpp;
  const int* const acrossFirst = across.first.data() + x0;
  const int* const acrossCount = across.count.data() + x0;
  const float* const acrossWeight = across.weight.data();
  const std::size_t* const acrossOffset = across.offset.data();
  for (std::size_t y = firstRow; y <= lastRow; ++y) {
    const unsigned char* row = source_.Pixels.data() + y * sourceLine;
    float* to = rows.data() + (y - firstRow) * areaLine;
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
  std::vector<float> sums(areaLine);
  float* const sum = sums.data();
  for (std::size_t y = static_cast<std::size_t>(area.Top); y < static_cast<std::size_t>(area.Bottom); ++y) {
    for (std::size_t i = 0; i < areaLine; ++i) sum[i] = 0;
    const int first = down.first[y], count = down.count[y];
    for (int k = 0; k < count; ++k) {
      const float weight = down.weight[static_cast<std::size_t>(first + k)];
      const float* from = rows.data() + (down.offset[static_cast<std::size_t>(first + k)] - firstRow) * areaLine;
      for (std::size_t i = 0; i < areaLine; ++i) sum[i] += weight * from[i];
    }
    unsigned char* to = out.Pixels.data() + y * line + x0 * bpp;
    for (const float* s = sum; s < sum + areaLine; s += channels, to += bpp) {
      to[0] = ToByte(s[0]), to[1] = ToByte(s[1]), to[2] = ToByte(s[2]);
      if (bpp == 4) to[3] = 0xFF;
    }
  }
}

TRgbImage ResampleBitmap(const TRgbImage& source, int width, int height) {
  if (source.Width == width && source.Height == height) return source;
  TRgbImage out;
  out.Width = width, out.Height = height, out.Layout = source.Layout;
  if (width <= 0 || height <= 0) return out;
  out.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                    static_cast<std::size_t>(source.BytesPerPixel()));
  TResampler(source, width, height).Area(out, {0, 0, width, height});
  return out;
}
