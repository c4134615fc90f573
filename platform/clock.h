// The operating system's clocks: the system time (UTC) and the tick count, with a seam for tests.
#pragma once

#include <cstdint>
#include <optional>

struct TSystemTime {
  std::uint16_t wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

// The current time in UTC.
void GetSystemTime(TSystemTime& time);
// Milliseconds since the system started, wrapping at 2^32.
std::uint32_t GetTickCount();

// Tests set what the clocks say; nullopt gives the real clock back.
void SetClockForTesting(std::optional<TSystemTime> time, std::optional<std::uint32_t> tick);
