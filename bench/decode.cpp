// The benchmark's decoder run: one picture through the program's own decoder, written as PPM to
// stdout, which is exactly what `djpeg -dct int -ppm` does with the same bytes.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/jpeg.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zorvanka-decode FILE.jpg > FILE.ppm\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TRgbImage image;
  std::string error;
  if (!DecodeJpeg(data, image, error)) {
    std::fprintf(stderr, "zorvanka-decode: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::printf("P6\n%d %d\n255\n", image.Width, image.Height);
  std::fwrite(image.Pixels.data(), 1, image.Pixels.size(), stdout);
  return 0;
}
