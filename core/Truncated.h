#pragma once
// A float's whole part toward zero, as the records' integer fields keep coordinates and times.
#include <cstdint>

inline int32_t Truncated(float value) {
    return static_cast<int32_t>(value);
}
