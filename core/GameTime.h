#pragma once
// Game times are 32-bit milliseconds. Spans read from files (life times, launch delays, the
// times of a recording) can be anything a file holds, so times are added to them saturating at
// the ends of the range instead of overflowing.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace gametime {

inline int32_t Add(int32_t time, int64_t span) {
    const int64_t sum = static_cast<int64_t>(time) + span;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace gametime
