// The clocks in a web page: the browser's wall clock (Date.now, UTC) and the page's monotonic
// clock (performance.now, counting from the page's start: a browser tells no system up-time).
#include <emscripten.h>

#include <ctime>

#include "platform/rtl/clock_source.h"

namespace {
EM_JS(double, WallClockMilliseconds, (), { return Date.now(); });
EM_JS(double, PageClockMilliseconds, (), { return performance.now(); });
}  // namespace

void ReadSystemClock(TSystemTime& time) {
  const auto ms = static_cast<long long>(WallClockMilliseconds());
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
  // Wraps at 2^32 as a tick count does.
  return static_cast<std::uint32_t>(static_cast<unsigned long long>(PageClockMilliseconds()));
}
