#pragma once
// The process clock read from a variable of the test for the life of the object; the monotonic
// clock comes back afterwards.
#include <cstdint>

#include "platform/Clock.h"

namespace testsupport {

class ScopedClock {
public:
    explicit ScopedClock(const uint32_t& now) {
        platform::SetClockSource([time = &now] { return *time; });
    }
    ~ScopedClock() { platform::SetClockSource({}); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace testsupport
