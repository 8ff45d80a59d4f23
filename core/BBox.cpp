/*
 * Grows, combines and tests axis-aligned boxes; the combining and hit tests settle the empty and
 * full flags before they rely on the corners. Growth by a point and intersection go through the
 * rules shared with the 2D box, while union and the hit tests are worked out here. The segment and
 * triangle tests turn points into outcodes first: a zero code answers yes, a bit common to all
 * points answers no, and only the remaining cases need geometry. The ray and segment tests then
 * solve for a crossing on one face and check it on the other two axes.
 */
#include "core/BBox.h"

#include <algorithm>

#include "core/BoxRules.h"
#include "core/FloatLanes.h"
#include "core/Plane.h"
#include "core/Polygon.h"
#include "core/Ray.h"

namespace {
using Box3Rules = BoxRules<BBox, Vertex3, &Vertex3::x, &Vertex3::y, &Vertex3::z>;
}  // namespace

BBox::BBox(const Vertex3& a, const Vertex3& b)
    : min(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
      max(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)),
      empty(0),
      full(0) {}

BBox BBox::operator+=(const Vertex3& p) {
    Box3Rules::Grow(*this, p);
    return *this;
}

void BBox::Grow(const Vertex3* points, std::size_t count) {
    std::size_t i = 0;
    // The corners of an empty box must not take part, so the first point replaces them: (5, 5, 5)
    // gives a box at that point, not one reaching back to the origin.
    if (empty && count > 0) {
        Box3Rules::Grow(*this, points[i++]);
    }
    // While no corner lies beyond the other, a point grows each axis on one side at most: the
    // two tests of += are then two independent selections, without branches.
    // The corners are kept in lanes, which the points cannot alias, all three axes in one step.
    const bool ordered = !full && min.x <= max.x && min.y <= max.y && min.z <= max.z;
    // Crossed corners must take the scalar loop to match +=. With min.x 5, max.x 1 and a point at
    // 3, += lowers min.x to 3 and leaves max.x at 1, while the lanes would also raise max.x to 3.
    if (ordered) {
        FloatLanes low = LanesOf(min);
        FloatLanes high = LanesOf(max);
        for (; i < count; ++i) {
            const FloatLanes p = LanesOf(points[i]);
            low = LeastOf(low, p);
            high = MostOf(high, p);
        }
        min = PointOf(low);
        max = PointOf(high);
    }
    // Runs only when the lanes were skipped; otherwise i has already reached count.
    for (; i < count; ++i) {
        Box3Rules::Grow(*this, points[i]);
    }
}

BBox BBox::operator|=(const BBox& other) {
    if (full || other.empty) {
        return *this;
    }
    if (other.full) {
        full = 1;
        empty = 0;
        return *this;
    }
    // Copying the other box keeps this one's unused corners out of the union.
    if (empty) {
        return *this = other;
    }
    min.Set(std::min(min.x, other.min.x), std::min(min.y, other.min.y),
            std::min(min.z, other.min.z));
    max.Set(std::max(max.x, other.max.x), std::max(max.y, other.max.y),
            std::max(max.z, other.max.z));
    return *this;
}

BBox BBox::operator&=(const BBox& other) {
    Box3Rules::Intersect(*this, other);
    return *this;
}

bool BBox::Overlaps(const BBox& other) const {
    if (empty || other.empty) {
        return false;
    }
    if (full || other.full) {
        return true;
    }
    for (int axis = 0; axis < 3; ++axis) {
        // A gap on one axis is enough to separate the boxes. The comparison is strict, so [0, 1]
        // and [1, 2] still overlap.
        if (min[axis] > other.max[axis] || other.min[axis] > max[axis]) {
            return false;
        }
    }
    return true;
}

// Reads the corners alone, so callers must deal with the flags first. Each axis owns two bits,
// below then above: a y over max.y gives 2 << 2 = 8. A point on a face counts as inside.
int BBox::Outcode(const Vertex3& p) const {
    int code = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (p[axis] < min[axis]) {
            code |= 1 << (2 * axis);
        } else if (p[axis] > max[axis]) {
            code |= 2 << (2 * axis);
        }
    }
    return code;
}

namespace {

// The other two axes of an axis.
constexpr int kOther[3][2] = {{1, 2}, {0, 2}, {0, 1}};

// The axis of the face itself is left out, because rounding in the crossing point could put it
// slightly off the face.
bool WithinFace(const BBox& box, const Vertex3& p, int axis) {
    for (const int other : kOther[axis]) {
        if (p[other] < box.min[other] || p[other] > box.max[other]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool BBox::IntersectsRay(const Ray& ray) const {
    if (empty) {
        return false;
    }
    // Also answers for a full box, so the loop below can rely on the corners.
    if (Contains(ray.origin)) {
        return true;
    }
    const Vertex3& o = ray.origin;
    const Vertex3& d = ray.direction;
    for (int axis = 0; axis < 3; ++axis) {
        float face;
        if (o[axis] < min[axis]) {
            // Written as a negation so that a zero direction is refused too, which keeps the
            // division below from dividing by 0.
            if (!(d[axis] > 0.0f)) {
                return false;  // outside below and pointing away
            }
            face = min[axis];
        } else if (o[axis] > max[axis]) {
            if (!(d[axis] < 0.0f)) {
                return false;  // outside above and pointing away
            }
            face = max[axis];
        } else {
            continue;
        }
        // Both parts have the same sign, so t is positive: origin 0, face 2 and direction 4 give
        // 0.5.
        const float t = (face - o[axis]) / d[axis];
        if (WithinFace(*this, o + d * t, axis)) {
            return true;
        }
    }
    return false;
}

bool BBox::ClipSegment(const Vertex3& a, const Vertex3& b, Vertex3* outPoint,
                       Vertex3* outNormal) const {
    if (empty) {
        return false;
    }
    if (full) {
        return true;
    }
    const int codeA = Outcode(a);
    if (codeA == 0) {
        return true;
    }
    const int codeB = Outcode(b);
    if (codeB == 0) {
        return true;
    }
    if ((codeA & codeB) != 0) {
        return false;
    }
    // Keeps the faces that have exactly one end beyond them. Even bits are min faces and odd bits
    // max faces, so bit 3 is max.y.
    const int crossed = codeA ^ codeB;
    for (int bit = 0; bit < 6; ++bit) {
        if ((crossed & (1 << bit)) == 0) {
            continue;
        }
        const int axis = bit / 2;
        const bool maxFace = (bit % 2) != 0;
        const float face = maxFace ? max[axis] : min[axis];
        // The ends lie on different sides of this face, so the denominator is not 0.
        const float t = (a[axis] - face) / (a[axis] - b[axis]);
        // For a.x = -2, b.x = 2 and a face at -1, t is 0.25 and the point lands at x = -1.
        const Vertex3 point = a - (a - b) * t;
        if (!WithinFace(*this, point, axis)) {
            continue;
        }
        if (outPoint != nullptr) {
            *outPoint = point;
        }
        if (outNormal != nullptr) {
            Vertex3 normal;
            normal[axis] = maxFace ? 1.0f : -1.0f;
            *outNormal = normal;
        }
        return true;
    }
    return false;
}

bool BBox::IntersectsTriangle(const Vertex3& a, const Vertex3& b, const Vertex3& c) const {
    if (empty) {
        return false;
    }
    if (full) {
        return true;
    }
    const int codeA = Outcode(a);
    const int codeB = Outcode(b);
    const int codeC = Outcode(c);
    if (codeA == 0 || codeB == 0 || codeC == 0) {
        return true;
    }
    if ((codeA & codeB & codeC) != 0) {
        return false;
    }
    // All vertices may lie outside while the triangle still cuts through the box, so it is clipped
    // by each face in turn and whatever survives lies in the box.
    Polygon triangle{a, b, c};
    // The min corner lies on three faces and the max corner on the other three; all normals point
    // inwards.
    const Plane faces[6] = {
        Plane(min, Vertex3(0, 0, 1)),  Plane(min, Vertex3(0, 1, 0)),  Plane(min, Vertex3(1, 0, 0)),
        Plane(max, Vertex3(0, 0, -1)), Plane(max, Vertex3(0, -1, 0)), Plane(max, Vertex3(-1, 0, 0)),
    };
    for (const Plane& face : faces) {
        if (triangle.Clip(face) == -1) {
            return false;
        }
    }
    return triangle.Count() > 0;
}
