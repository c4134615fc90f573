// Writes the application icon at SIZE x SIZE pixels to stdout as a PAM image (RGB_ALPHA), for the
// build's icon files (resources/make-icon.py): `zorvanka-icon SIZE`.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "resources/resources.h"

int main(int argc, char** argv) {
  const int size = argc == 2 ? std::atoi(argv[1]) : 0;
  if (size < 1 || size > 4096) {
    std::fprintf(stderr, "usage: zorvanka-icon SIZE (1 to 4096)\n");
    return 2;
  }
  const TRgbImage icon = resources::Icon(size);
  std::printf("P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", size, size);
  for (std::size_t i = 0; i + 4 <= icon.Pixels.size(); i += 4) {
    std::uint32_t word;
    std::memcpy(&word, &icon.Pixels[i], 4);
    const unsigned char rgba[4] = {static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 8),
                                   static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 24)};
    std::fwrite(rgba, 1, 4, stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
