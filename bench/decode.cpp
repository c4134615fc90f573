// The benchmark's decoder run: one picture through the program's own decoder, written as PPM to
// stdout, which is exactly what `djpeg -dct int -ppm` does with the same bytes.
#include <cstdio>
#include <vector>

#include "toolkit/jpeg.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zorvanka-decode FILE.jpg > FILE.ppm\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<unsigned char> data;
  unsigned char chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) data.insert(data.end(), chunk, chunk + n);
  std::fclose(in);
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
