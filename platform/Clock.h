#pragma once
// The one monotonic millisecond clock of the process. Tests may replace its source.
#include <cstdint>
#include <functional>

namespace platform {

// Milliseconds since an arbitrary fixed start, wrapping at 2^32 like the original timer.
uint32_t NowMs();

// Replaces the time source; an empty function restores the monotonic clock.
void SetClockSource(std::function<uint32_t()> source);

}  // namespace platform
