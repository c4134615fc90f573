// What the toolkit draws with: colours, rectangles, fonts and images (the canvas they are drawn on
// is the back end's: backend.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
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

// A picture's bytes: a std::vector's, but a new byte is left as it comes, not zeroed, and no
// byte costs a call of its own. Whoever sizes the bytes writes them all (the decoder, the
// resampling). A vector constructs and destroys its elements one by one through its allocator,
// and where the optimiser keeps those steps out of line (the web page's -Os) that is a call a byte
// for every picture sized or freed; here sizing, copying and freeing are each one allocation, one
// memcpy or one free.
class TPixelBytes {
 public:
  TPixelBytes() = default;
  TPixelBytes(std::initializer_list<unsigned char> bytes);
  TPixelBytes(const TPixelBytes& other);
  TPixelBytes(TPixelBytes&& other) noexcept;
  TPixelBytes& operator=(const TPixelBytes& other);
  TPixelBytes& operator=(TPixelBytes&& other) noexcept;
  ~TPixelBytes() = default;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  unsigned char* data() { return bytes_.get(); }
  const unsigned char* data() const { return bytes_.get(); }
  unsigned char* begin() { return data(); }
  unsigned char* end() { return data() + size_; }
  const unsigned char* begin() const { return data(); }
  const unsigned char* end() const { return data() + size_; }
  // Precondition: at < size().
  unsigned char& operator[](std::size_t at) { return bytes_[at]; }
  const unsigned char& operator[](std::size_t at) const { return bytes_[at]; }
  bool operator==(const TPixelBytes& other) const;

  // `count` bytes: the first ones kept, the new ones as they come (unwritten).
  void resize(std::size_t count);
  // `count` bytes, each `value`.
  void assign(std::size_t count, unsigned char value);
  // `count` more bytes at the end, each `value` (the room doubled when it runs out).
  void append(std::size_t count, unsigned char value);
  void push_back(unsigned char value) { append(1, value); }

 private:
  // Room for `count` bytes at least, the bytes kept.
  void Reserve(std::size_t count);
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t size_ = 0, capacity_ = 0;
};

inline TPixelBytes::TPixelBytes(std::initializer_list<unsigned char> bytes) {
  resize(bytes.size());
  if (size_) std::memcpy(data(), bytes.begin(), size_);
}

inline TPixelBytes::TPixelBytes(const TPixelBytes& other) {
  resize(other.size_);
  if (size_) std::memcpy(data(), other.data(), size_);
}

inline TPixelBytes::TPixelBytes(TPixelBytes&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)), capacity_(std::exchange(other.capacity_, 0)) {}

inline TPixelBytes& TPixelBytes::operator=(const TPixelBytes& other) {
  if (this != &other) {
    if (other.size_ > capacity_) *this = TPixelBytes(other);
    else if ((size_ = other.size_) != 0) std::memcpy(data(), other.data(), size_);
  }
  return *this;
}

inline TPixelBytes& TPixelBytes::operator=(TPixelBytes&& other) noexcept {
  bytes_ = std::move(other.bytes_);
  size_ = std::exchange(other.size_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  return *this;
}

inline bool TPixelBytes::operator==(const TPixelBytes& other) const {
  return size_ == other.size_ && (size_ == 0 || std::memcmp(data(), other.data(), size_) == 0);
}

inline void TPixelBytes::Reserve(std::size_t count) {
  if (count <= capacity_) return;
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[count]);  // not value-initialised: left as they come
  if (size_) std::memcpy(bytes.get(), data(), size_);
  bytes_ = std::move(bytes);
  capacity_ = count;
}

inline void TPixelBytes::resize(std::size_t count) {
  Reserve(count);
  size_ = count;
}

inline void TPixelBytes::assign(std::size_t count, unsigned char value) {
  resize(count);
  if (count) std::memset(data(), value, count);
}

inline void TPixelBytes::append(std::size_t count, unsigned char value) {
  if (size_ + count > capacity_) Reserve(std::max(size_ + count, 2 * capacity_));
  if (count) std::memset(data() + size_, value, count);
  size_ += count;
}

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

