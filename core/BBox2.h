#pragma once
// Axis-aligned box of the floor plane, with the same empty and full flags as BBox.
#include <cstdint>
#include <type_traits>

#include "core/Vertex2.h"

class BBox2 {
public:
    Vertex2 min;
    Vertex2 max;
    std::uint8_t empty = 1;
    std::uint8_t full = 0;

    // Empty box at the origin.
    constexpr BBox2() = default;
    // Box spanned by two corners in any order; neither flag set.
    BBox2(const Vertex2& a, const Vertex2& b);

    bool IsEmpty() const { return empty != 0; }
    bool IsFull() const { return full != 0; }

    // Grows to hold the point; a full box stays full, an empty box becomes the point.
    BBox2 operator+=(const Vertex2& p);
    // Intersection; disjoint boxes give an empty box.
    BBox2 operator&=(const BBox2& other);
    // Inclusive on both axes.
    bool Contains(const Vertex2& p) const;
};

static_assert(std::is_trivially_copyable_v<BBox2>);
