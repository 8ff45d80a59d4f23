#pragma once
// Axis-aligned 3D box. Besides its corners it carries two flags, empty and full, which override
// the corners in every test: an empty box holds nothing, a full box everything. A box never has
// both flags set. The field order is shared with the AI library.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/Vertex3.h"

class Ray;

class BBox {
public:
    Vertex3 min;
    Vertex3 max;
    std::uint8_t empty = 1;
    std::uint8_t full = 0;

    // Outcode bits of a point against the box.
    enum : int {
        kBelowMinX = 1,
        kAboveMaxX = 2,
        kBelowMinY = 4,
        kAboveMaxY = 8,
        kBelowMinZ = 16,
        kAboveMaxZ = 32,
    };

    // Empty box at the origin.
    constexpr BBox() = default;
    // Box spanned by two corners in any order; neither flag set.
    BBox(const Vertex3& a, const Vertex3& b);
    // A box that holds everything.
    static BBox Full() {
        BBox box;
        box.empty = 0;
        box.full = 1;
        return box;
    }

    bool IsEmpty() const { return empty != 0; }
    bool IsFull() const { return full != 0; }

    // Grows to hold the point; a full box stays full, an empty box becomes the point.
    BBox operator+=(const Vertex3& p);
    // Grows to hold each of the points in turn, as += of each would.
    void Grow(const Vertex3* points, std::size_t count);
    // Union.
    BBox operator|=(const BBox& other);
    // Intersection; disjoint boxes give an empty box.
    BBox operator&=(const BBox& other);

    // Boxes that touch overlap; an empty box overlaps nothing, a full one every non-empty box.
    bool Overlaps(const BBox& other) const;
    // Inclusive on all three axes. Inline: the floor queries test every corner of a floor's
    // faces with it.
    bool Contains(const Vertex3& p) const {
        if (empty != 0)
            return false;
        if (full != 0)
            return true;
        return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z &&
               p.z <= max.z;
    }
    int Outcode(const Vertex3& p) const;

    // True when the half-line meets the box or starts inside it.
    bool IntersectsRay(const Ray& ray) const;
    // True when the segment a-b meets the box. When the segment crosses a face from outside,
    // the crossing of the first face in the order x-min, x-max, y-min, y-max, z-min, z-max that
    // answers goes to outPoint and that face's outward normal to outNormal (each when given);
    // a full box or an end inside the box answers true without writing them.
    bool ClipSegment(const Vertex3& a, const Vertex3& b, Vertex3* outPoint = nullptr,
                     Vertex3* outNormal = nullptr) const;
    // True when the triangle a, b, c meets the box.
    bool IntersectsTriangle(const Vertex3& a, const Vertex3& b, const Vertex3& c) const;
};

static_assert(std::is_trivially_copyable_v<BBox>);
