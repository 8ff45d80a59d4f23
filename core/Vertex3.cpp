/*
 * Solves a line against a plane and a segment against a segment, and moves vertices to and from
 * streams as raw floats or text. IntersectSegments3D first drops parallel pairs and pairs whose
 * extents are apart, then finds the closest points of the two lines by determinants. It accepts
 * only if the first point lies in both extents and the two points coincide.
 */
#include "core/Vertex3.h"

#include <algorithm>
#include <ostream>

#include "core/Matrix.h"
#include "core/Plane.h"
#include "core/RawFloats.h"

// Solves (start + u * direction - plane.point) . normal = 0 for u. From (0,0,0) towards (0,0,4),
// with plane point (0,0,1) and normal (0,0,1), the denominator is 4, u is 0.25 and the result
// (0,0,1). u is not clamped, so the crossing may lie behind the start or beyond end.
Vertex3 Vertex3::PlaneCrossing(const Plane& plane, const Vertex3& end) const {
    const Vertex3 direction = end - *this;
    const float denominator = direction.Dot(plane.normal);
    // direction keeps its full length, so a very short one counts as parallel too.
    if (std::fabs(denominator) < kGeomEps) {
        return *this;
    }
    const float u = (plane.point - *this).Dot(plane.normal) / denominator;
    return *this + direction * u;
}

void Vertex3::Write(std::ostream& out) const {
    const float values[3] = {x, y, z};
    rawfloats::Write(out, values, 3);
}

void Vertex3::Read(std::istream& in) {
    float values[3];
    rawfloats::Read(in, values, "a Vertex3");
    Set(values[0], values[1], values[2]);
}

std::ostream& operator<<(std::ostream& out, const Vertex3& v) {
    return out << '(' << v.x << ',' << v.y << ',' << v.z << ')';
}

namespace {

// True when the ranges [a0, a1] and [b0, b1] (ends in any order), each widened by the
// tolerance, overlap.
bool RangesOverlap(float a0, float a1, float b0, float b1) {
    return std::min(a0, a1) - kGeomEps <= std::max(b0, b1) + kGeomEps &&
           std::min(b0, b1) - kGeomEps <= std::max(a0, a1) + kGeomEps;
}

// Tests coordinate by coordinate. The widening matters where a segment is flat on an axis: its
// range there is a single value that rounding could miss.
bool InBothSegments(const Vertex3& p, const Vertex3& a, const Vertex3& b, const Vertex3& c,
                    const Vertex3& d) {
    for (int axis = 0; axis < 3; ++axis) {
        if (!InWidenedRange(p[axis], a[axis], b[axis]) ||
            !InWidenedRange(p[axis], c[axis], d[axis])) {
            return false;
        }
    }
    return true;
}

float DeterminantOfColumns(const Vertex3& c0, const Vertex3& c1, const Vertex3& c2) {
    return Matrix(c0, c1, c2, Vertex3()).Determinant3();
}

}  // namespace

bool IntersectSegments3D(const Vertex3& a, const Vertex3& b, const Vertex3& c, const Vertex3& d,
                         Vertex3& out) {
    const Vertex3 e1 = (b - a).Normalize();
    const Vertex3 e2 = (d - c).Normalize();
    const Vertex3 n = e1.Cross(e2);
    // Both directions have unit length, so nn is the squared sine of the angle between them. A
    // segment of zero length gives nn = 0 and is rejected as well.
    const float nn = n.Dot(n);
    if (!(nn >= kGeomEps)) {
        return false;  // parallel or nearly so (or not a number)
    }
    for (int axis = 0; axis < 3; ++axis) {
        // A cheap rejection before the determinants; out is not written on this path.
        if (!RangesOverlap(a[axis], b[axis], c[axis], d[axis])) {
            return false;
        }
    }
    const Vertex3 ac = c - a;
    // t and s are distances along the unit directions. For (0,0,0)-(4,0,0) and (1,-1,0)-(1,1,0),
    // ac is (1,-1,0), n is (0,0,1), and t and s are both 1, so p and q are both (1,0,0).
    const float t = DeterminantOfColumns(ac, e2, n) / nn;
    const float s = DeterminantOfColumns(ac, e1, n) / nn;
    const Vertex3 p = a + e1 * t;
    // The end points are still read after this write, so out must not refer to one of them.
    out = p;
    if (!InBothSegments(p, a, b, c, d)) {
        return false;
    }
    // Lines that pass each other at a distance are sorted out here: p lies on the first line, q on
    // the second, and they must agree.
    const Vertex3 q = c + e2 * s;
    return (p - q).LengthSquared() < kGeomEps * kGeomEps;
}
