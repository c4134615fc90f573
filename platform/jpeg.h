// JPEG decoding through libjpeg: whole pictures into RGB (24-bit, or the screen's 32-bit layout), with errors reported, never fatal.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <cstdint>

// How the decoded pixels lie in memory.
enum class TPixelLayout {
  Rgb24,   // 3 bytes a pixel: R, G, B
  Xrgb32,  // one native 32-bit word a pixel, 0xFFRRGGBB: what the screen takes without conversion
};

struct TRgbImage {
  int Width = 0;
  int Height = 0;
  TPixelLayout Layout = TPixelLayout::Rgb24;
  std::vector<unsigned char> Pixels;  // rows top to bottom, no padding

  int BytesPerPixel() const { return Layout == TPixelLayout::Rgb24 ? 3 : 4; }
};

// What a JPEG stream says of itself, read from its header alone.
struct TJpegInfo {
  int Width = 0, Height = 0, Components = 0, BitsPerSample = 0;
  bool Progressive = false;
  bool FullChroma = false;  // every component sampled 1 x 1
};

// Decodes `data` at full size into RGB with the accurate integer inverse DCT. Damaged or
// truncated data (anything libjpeg warns about) fails: `error` then holds a one-line reason.
bool DecodeJpeg(std::span<const unsigned char> data, TRgbImage& image, std::string& error,
                TPixelLayout layout = TPixelLayout::Rgb24);
bool ReadJpegInfo(std::span<const unsigned char> data, TJpegInfo& info, std::string& error);
