// The clocks on Windows: the system time (UTC) and the tick count, as the system gives them.
#include <windows.h>

#include "runtime/clock_source.h"

void ReadSystemClock(TSystemTime& time) {
  SYSTEMTIME now;
  ::GetSystemTime(&now);
  time = {now.wYear, now.wMonth, now.wDayOfWeek, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

std::uint32_t ReadTickCount() { return ::GetTickCount(); }
