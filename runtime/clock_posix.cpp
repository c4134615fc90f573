// The clocks on POSIX systems (a web page's too): the C library's UTC time and the boot-time clock.
#include <chrono>
#include <ctime>

#include "runtime/clock_source.h"

void ReadSystemClock(TSystemTime& time) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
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

std::uint32_t ReadTickCount() {
  // CLOCK_BOOTTIME counts from boot and goes on through suspend, as a tick count should. Where
  // there is none (a web page's POSIX layer has only the page's own monotonic clock), the
  // monotonic clock stands in.
  timespec ts{};
  if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
  const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}
