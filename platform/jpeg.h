// JPEG decoding through libjpeg: whole pictures into 24-bit RGB, with errors reported, never fatal.
#pragma once

#include <span>
#include <string>
#include <vector>

struct TRgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<unsigned char> Pixels;  // rows top to bottom, 3 bytes (R, G, B) a pixel, no padding
};

// What a JPEG stream says of itself, read from its header alone.
struct TJpegInfo {
  int Width = 0, Height = 0, Components = 0, BitsPerSample = 0;
  bool Progressive = false;
  bool FullChroma = false;  // every component sampled 1 x 1
};

// Decodes `data` at full size with the accurate integer inverse DCT. Damaged or truncated
// data (anything libjpeg warns about) fails: `error` then holds a one-line reason.
bool DecodeJpeg(std::span<const unsigned char> data, TRgbImage& image, std::string& error);
bool ReadJpegInfo(std::span<const unsigned char> data, TJpegInfo& info, std::string& error);
