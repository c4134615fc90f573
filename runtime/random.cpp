// The program's generator and its reseeding from the clock.
#include "runtime/random.h"

#include "runtime/clock.h"

TRandom& RandomState() {
  static TRandom state;
  return state;
}

void Randomize() {
  TSystemTime now{};
  SystemTimeUtc(now);
  RandomState().Seed = ((now.wHour * 60u + now.wMinute) * 60u + now.wSecond) * 1000u + now.wMilliseconds;
}

std::int32_t Random(std::int32_t range) { return RandomState().Next(range); }
