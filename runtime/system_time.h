// A moment of the calendar in UTC, to the millisecond, as the system's clock gives it.
#pragma once

#include <cstdint>

struct TSystemTime {
  std::uint16_t wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
