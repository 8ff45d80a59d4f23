#pragma once
// A plane through a point with a unit normal; its front is the side the normal points to.
#include "core/Vertex3.h"

class Plane {
public:
    Vertex3 point;
    // Unit length, or zero when built from a zero normal.
    Vertex3 normal;
    int kind = 0;

    constexpr Plane() = default;
    // Stores the normal divided by its length; a zero normal is stored unchanged.
    Plane(const Vertex3& pointOnPlane, const Vertex3& planeNormal)
        : point(pointOnPlane), normal(planeNormal.Normalize()) {}

    // (p - point) . normal in single precision.
    float SignedDistance(const Vertex3& p) const { return (p - point).Dot(normal); }
    // 1 in front (beyond the tolerance), -1 behind, 0 on the plane.
    int Side(const Vertex3& p) const {
        const float distance = SignedDistance(p);
        if (distance > kGeomEps)
            return 1;
        if (distance < -kGeomEps)
            return -1;
        return 0;
    }
};
