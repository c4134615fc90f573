// Prints the board that a generator seed deals (the time of day in UTC milliseconds), to check deals by eye.
#include <cstdio>
#include <cstdlib>

#include "game/rules.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zorvanka-deal SEED\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long seed = std::strtoul(argv[1], &end, 10);
  if (*end != '\0') {
    std::fprintf(stderr, "zorvanka-deal: '%s' is not a number\n", argv[1]);
    return 2;
  }
  TRandom random(static_cast<std::uint32_t>(seed));
  TNumbers numbers{};
  std::int32_t emptyCell = 0;
  Deal(numbers, emptyCell, random);
  for (int r = 0; r < kSide; ++r)
    std::printf("%3d%3d%3d%3d\n", numbers[r * 4], numbers[r * 4 + 1], numbers[r * 4 + 2], numbers[r * 4 + 3]);
  std::printf("EmptyCell = %d\n", emptyCell);
  return 0;
}
