// The operating system's clocks: the system time (UTC) and the tick count, with a seam for tests.
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/system_time.h"

// The current time in UTC.
void SystemTimeUtc(TSystemTime& time);
// Milliseconds since the system started, wrapping at 2^32.
std::uint32_t TickCount();

// Tests decide what the clocks say; an empty function gives the real clock back. May be called
// before main (from a static initializer).
struct TTestClock {
  std::function<TSystemTime()> time;
  std::function<std::uint32_t()> tick;
};
void SetClockForTesting(TTestClock clock);
