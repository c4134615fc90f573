// The operating system's clocks, read from the system unless a test has set them.
#include "runtime/clock.h"
#include "runtime/clock_source.h"

namespace {
// Made at its first use, so that a test may set it from a static initializer of its own.
TTestClock& TestClock() {
  static TTestClock clock;
  return clock;
}
}  // namespace

void SystemTimeUtc(TSystemTime& time) {
  if (TestClock().time) time = TestClock().time();
  else ReadSystemClock(time);
}

std::uint32_t TickCount() { return TestClock().tick ? TestClock().tick() : ReadTickCount(); }

void SetClockForTesting(TTestClock clock) { TestClock() = std::move(clock); }
