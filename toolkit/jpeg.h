// JPEG decoding through libjpeg: whole pictures into the toolkit's images (24-bit RGB, or the 32-bit layout a canvas draws), with errors reported, never fatal.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "toolkit/graphics.h"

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
