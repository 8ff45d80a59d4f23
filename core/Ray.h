#pragma once
// A half-line from its origin along its direction (not necessarily of unit length).
#include "core/Vertex3.h"

class Ray {
public:
    Vertex3 origin;
    Vertex3 direction;

    constexpr Ray() = default;
    constexpr Ray(const Vertex3& from, const Vertex3& along) : origin(from), direction(along) {}

    Vertex3 PointAt(float t) const { return origin + direction * t; }
};
