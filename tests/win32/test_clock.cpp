// The tests' clocks for the Windows program: Wine's clocks cannot be set from outside, so the
// harness names them in ZORVANKA_TEST_CLOCK: the time of day (UTC, "hh:mm:ss.mmm") and, after a
// space, the tick count, or the name of a file ("@path") holding that line, read at every reading
// of a clock, so that the harness can set them while the program runs. Without a tick count the
// tick count is the real one. Linked into the tests' build of the program only, where it takes the
// clocks before main runs.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "runtime/clock.h"
#include "runtime/clock_source.h"

namespace {
struct Reading {
  TSystemTime time;
  std::optional<std::uint32_t> tick;
};

// "hh:mm:ss.mmm [tick]" on the tests' fixed day; nothing when the line says no time.
std::optional<Reading> Parse(const std::string& line) {
  unsigned h = 0, m = 0, s = 0, ms = 0;
  unsigned long tick = 0;
  const int n = std::sscanf(line.c_str(), "%u:%u:%u.%u %lu", &h, &m, &s, &ms, &tick);
  if (n < 4) return std::nullopt;
  Reading reading{{2026, 12, 4, 24, static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(m),
                   static_cast<std::uint16_t>(s), static_cast<std::uint16_t>(ms)}, {}};
  if (n == 5) reading.tick = static_cast<std::uint32_t>(tick);
  return reading;
}

// What the clock file says now; a file that cannot be read says midnight and no tick count.
Reading FromFile(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return Parse(line).value_or(*Parse("00:00:00.000"));
}

void TakeTestClockFromEnvironment() {
  const char* clock = std::getenv("ZORVANKA_TEST_CLOCK");
  if (!clock) return;
  if (clock[0] == '@') {
    const std::string path = clock + 1;
    SetClockForTesting({[path] { return FromFile(path).time; },
                        [path] { return FromFile(path).tick.value_or(ReadTickCount()); }});
  } else if (const std::optional<Reading> reading = Parse(clock)) {
    SetClockForTesting({[r = *reading] { return r.time; }, [r = *reading] { return r.tick.value_or(ReadTickCount()); }});
  }
}

// Before main: the program reads the clocks first when it deals, long after.
[[maybe_unused]] const bool taken = (TakeTestClockFromEnvironment(), true);
}  // namespace
