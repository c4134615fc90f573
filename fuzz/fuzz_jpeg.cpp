// libFuzzer target: the picture decoder must turn any bytes into a picture or a one-line error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "toolkit/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TRgbImage image;
  std::string error;
  const bool decoded = DecodeJpeg({data, size}, image, error);
  if (decoded && image.Pixels.size() != static_cast<std::size_t>(image.Width) * image.Height * 3) std::abort();
  if (!decoded && (error.empty() || error.find('\n') != std::string::npos || !image.Pixels.empty())) std::abort();
  TRgbImage screen;
  if (DecodeJpeg({data, size}, screen, error, TPixelLayout::Xrgb32) != decoded) std::abort();
  TJpegInfo info;
  (void)ReadJpegInfo({data, size}, info, error);
  return 0;
}
