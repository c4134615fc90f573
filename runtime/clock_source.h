// Where the clocks come from on this operating system (one source file per system defines these).
#pragma once

#include <cstdint>

#include "runtime/system_time.h"

// The system's time in UTC, to the millisecond.
void ReadSystemClock(TSystemTime& time);
// Milliseconds since the system started, wrapping at 2^32.
std::uint32_t ReadTickCount();
