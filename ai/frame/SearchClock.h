// Millisecond clock for the searchers' own timing traces.
#pragma once
#include <chrono>
#include <cstdint>

namespace SearchClock {
inline uint32_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace SearchClock
