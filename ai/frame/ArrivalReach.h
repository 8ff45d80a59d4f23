#pragma once
// How near a move's point may lie before the game takes it as reached: it reports the arrival at
// once, without a step, when the point is horizontally nearer than this to the character.
#include "core/Vertex3.h"

inline constexpr float kArrivalReach = 2.0f;

// A move from `at` to `point` would be reported arrived at once.
inline bool IsWithinArrivalReach(const Vertex3& at, const Vertex3& point) {
    const float dx = point.x - at.x;
    const float dy = point.y - at.y;
    return dx * dx + dy * dy < kArrivalReach * kArrivalReach;
}
