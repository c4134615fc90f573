// The operating system's clocks, read from the C library unless a test has set them.
#include "platform/rtl/clock.h"

#include <chrono>
#include <ctime>

namespace {
TTestClock testClock;
}  // namespace

void GetSystemTime(TSystemTime& time) {
  if (testClock.time) {
    time = testClock.time();
    return;
  }
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  time.wYear = static_cast<std::uint16_t>(utc.tm_year + 1900);
  time.wMonth = static_cast<std::uint16_t>(utc.tm_mon + 1);
  time.wDayOfWeek = static_cast<std::uint16_t>(utc.tm_wday);
  time.wDay = static_cast<std::uint16_t>(utc.tm_mday);
  time.wHour = static_cast<std::uint16_t>(utc.tm_hour);
  time.wMinute = static_cast<std::uint16_t>(utc.tm_min);
  time.wSecond = static_cast<std::uint16_t>(utc.tm_sec);
  time.wMilliseconds = static_cast<std::uint16_t>(ms % 1000);
}

std::uint32_t GetTickCount() {
  if (testClock.tick) return testClock.tick();
  // CLOCK_BOOTTIME counts from boot and goes on through suspend, as a tick count should.
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

void SetClockForTesting(TTestClock clock) { testClock = std::move(clock); }
