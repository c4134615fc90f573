// The operating system's clocks, read from the system unless a test has set them.
#include "platform/rtl/clock.h"
#include "platform/rtl/clock_source.h"

namespace {
TTestClock testClock;
}  // namespace

void SystemTimeUtc(TSystemTime& time) {
  if (testClock.time) time = testClock.time();
  else ReadSystemClock(time);
}

std::uint32_t TickCount() { return testClock.tick ? testClock.tick() : ReadTickCount(); }

void SetClockForTesting(TTestClock clock) { testClock = std::move(clock); }
