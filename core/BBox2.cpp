/*
 * Builds floor-plane boxes and passes growth, intersection and containment to the shared box
 * rules, set up for x and y.
 */
#include "core/BBox2.h"

#include <algorithm>

#include "core/BoxRules.h"

namespace {
using Box2Rules = BoxRules<BBox2, Vertex2, &Vertex2::x, &Vertex2::y>;
}  // namespace

// Sorted per axis: (3, 0) and (1, 2) give min (1, 0), max (3, 2).
BBox2::BBox2(const Vertex2& a, const Vertex2& b)
    : min(std::min(a.x, b.x), std::min(a.y, b.y)),
      max(std::max(a.x, b.x), std::max(a.y, b.y)),
      empty(0),
      full(0) {}

BBox2 BBox2::operator+=(const Vertex2& p) {
    Box2Rules::Grow(*this, p);
    return *this;
}

BBox2 BBox2::operator&=(const BBox2& other) {
    Box2Rules::Intersect(*this, other);
    return *this;
}

bool BBox2::Contains(const Vertex2& p) const {
    return Box2Rules::Contains(*this, p);
}
