// The pseudo-random generator: the seed's arithmetic, the program's generator and its reseeding
// from the clock.
#pragma once

#include <cstdint>

// The generator: a 32-bit linear congruential generator. Every draw first steps the seed,
// seed := seed * 134775813 + 1 (mod 2^32), and then returns floor(seed * range / 2^32),
// so the same seed gives the same draws on every machine.
class TRandom {
 public:
  explicit constexpr TRandom(std::uint32_t seed = 0) : Seed(seed) {}

  // A draw uniformly from 0 .. range - 1; range > 0.
  constexpr std::int32_t Next(std::int32_t range) {
    Seed = Seed * 134775813u + 1u;
    return static_cast<std::int32_t>((std::uint64_t{Seed} * static_cast<std::uint32_t>(range)) >> 32);
  }

  std::uint32_t Seed;
};

// The program's generator.
TRandom& RandomState();
// Reseeds the program's generator from the clock: the time of day in UTC milliseconds.
void Randomize();
// A draw from the program's generator; range > 0.
std::int32_t Random(std::int32_t range);
