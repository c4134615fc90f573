// What the toolkit draws with: colours, rectangles, fonts and images (the canvas they are drawn on
// is the back end's: backend.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/text.h"

// A colour: 0x00BBGGRR, or one of the four system colours below (the back end knows their
// values; there are no others).
using TColor = std::int32_t;
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
constexpr TColor clBtnShadow = static_cast<TColor>(0x80000010);
constexpr TColor clBtnHighlight = static_cast<TColor>(0x80000014);
constexpr TColor clWindowText = static_cast<TColor>(0x80000008);

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;  // a set of TFontStyle bits
constexpr std::uint8_t DefaultCharset = 1;

// A rectangle, half-open: Right and Bottom lie outside it.
struct TRect {
  int Left, Top, Right, Bottom;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
  // Holds no pixel.
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  // The least rectangle holding both (what a back end paints for two requests); an empty one adds nothing.
  TRect United(const TRect& other) const {
    if (Empty()) return other;
    if (other.Empty()) return *this;
    return {Left < other.Left ? Left : other.Left, Top < other.Top ? Top : other.Top,
            Right > other.Right ? Right : other.Right, Bottom > other.Bottom ? Bottom : other.Bottom};
  }
  // The pixels in both (empty where they do not meet).
  TRect Intersected(const TRect& other) const {
    return {Left > other.Left ? Left : other.Left, Top > other.Top ? Top : other.Top,
            Right < other.Right ? Right : other.Right, Bottom < other.Bottom ? Bottom : other.Bottom};
  }
  TRect Moved(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
};

// A font as a control uses it. A negative Height is the character height in pixels without
// internal leading. A size in points becomes a height at the pixels per inch of the screen the
// font is made for.
class TFont {
 public:
  explicit TFont(int pixelsPerInch = 96);
  const String& Name() const { return name_; }
  void SetName(const String& name);
  int Height() const { return height_; }
  void SetHeight(int height);
  // Height for `points` at the font's pixels per inch, to the nearest pixel.
  void SetSize(int points);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  // Goes with the face to the window system's font choice (Windows picks a face by it); the text
  // itself is drawn as Unicode whatever the character set.
  std::uint8_t Charset() const { return charset_; }
  void SetCharset(std::uint8_t charset);
  // Takes every setting of `other` (not its change handler, nor the screen it was made for).
  void Assign(const TFont& other);
  bool operator==(const TFont& other) const;

  std::function<void()> OnChange;

 private:
  void Changed();
  String name_ = "MS Sans Serif";
  int height_ = -11;
  int pixelsPerInch_;
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
  std::uint8_t charset_ = DefaultCharset;
};

// How an image's pixels lie in memory.
enum class TPixelLayout {
  Rgb24,   // 3 bytes a pixel: R, G, B
  Xrgb32,  // one native-endian 32-bit word a pixel, 0xFFRRGGBB: the layout a canvas draws
};

// A picture's bytes. A new byte is left as it comes, not zeroed: whoever sizes the bytes writes
// them all (the decoder, the resampling), and a vector fills its bytes one store at a time, which
// no compiler turns into one memset (a byte's store might change the vector's own pointers). A
// copy is still one memcpy: only the construction without a value is replaced.
template <class T>
struct TUnfilled : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = TUnfilled<U>;
  };
  TUnfilled() = default;
  template <class U>
  TUnfilled(const TUnfilled<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
};
using TPixelBytes = std::vector<unsigned char, TUnfilled<unsigned char>>;

// An image in memory: the pictures as decoded, and what a canvas draws.
struct TRgbImage {
  int Width = 0;
  int Height = 0;
  TPixelLayout Layout = TPixelLayout::Rgb24;
  TPixelBytes Pixels;  // rows top to bottom, no padding

  int BytesPerPixel() const { return Layout == TPixelLayout::Rgb24 ? 3 : 4; }
};

// `source` resampled to width x height (> 0) with a smooth filter (bilinear when enlarging, the
// average of the covered pixels when reducing), in the same layout; the same size gives a copy.
TRgbImage ResampleBitmap(const TRgbImage& source, int width, int height);

// The same resampling a part at a time, for a canvas that shows only some of a picture (the rest
// lies under other windows) and so needs only those pixels: the bytes of each part are those
// ResampleBitmap gives there. `source` must outlive it.
class TResampler {
 public:
  TResampler(const TRgbImage& source, int width, int height);
  ~TResampler();
  // Writes the pixels of `area` (cut to width x height) in `out`, which must hold width x height
  // pixels in the source's layout; the others stay as they are.
  void Area(TRgbImage& out, const TRect& area) const;

  struct Taps;  // one axis' filter

 private:
  const TRgbImage& source_;
  int width_, height_;
  std::unique_ptr<Taps> across_, down_;  // none for the same size or an empty picture
};

