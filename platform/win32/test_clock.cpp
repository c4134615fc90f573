// The tests' wall clock for the Windows program: Wine's clock cannot be set from outside, so the
// harness names the time of day (UTC, "hh:mm:ss.mmm") in ZORVANKA_TEST_CLOCK; the tick count
// stays the real one. Linked into the tests' build of the program only.
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/clock.h"

void TakeTestClockFromEnvironment() {
  const char* clock = std::getenv("ZORVANKA_TEST_CLOCK");
  unsigned h = 0, m = 0, s = 0, ms = 0;
  if (!clock || std::sscanf(clock, "%u:%u:%u.%u", &h, &m, &s, &ms) != 4) return;
  const TSystemTime time{2026, 12, 4, 24, static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(m),
                         static_cast<std::uint16_t>(s), static_cast<std::uint16_t>(ms)};
  SetClockForTesting({[time] { return time; }, {}});
}
