#include "core/BBox2.h"

#include <algorithm>

BBox2::BBox2(const Vertex2& a, const Vertex2& b)
    : min(std::min(a.x, b.x), std::min(a.y, b.y)),
      max(std::max(a.x, b.x), std::max(a.y, b.y)),
      empty(0),
      full(0) {}

BBox2 BBox2::operator+=(const Vertex2& p) {
    if (full) {
        return *this;
    }
    if (empty) {
        min = max = p;
        empty = 0;
        return *this;
    }
    if (p.x < min.x) {
        min.x = p.x;
    } else if (p.x > max.x) {
        max.x = p.x;
    }
    if (p.y < min.y) {
        min.y = p.y;
    } else if (p.y > max.y) {
        max.y = p.y;
    }
    return *this;
}

BBox2 BBox2::operator&=(const BBox2& other) {
    if (empty || other.full) {
        return *this;
    }
    if (other.empty) {
        empty = 1;
        full = 0;
        return *this;
    }
    if (full) {
        return *this = other;
    }
    min.Set(std::max(min.x, other.min.x), std::max(min.y, other.min.y));
    max.Set(std::min(max.x, other.max.x), std::min(max.y, other.max.y));
    if (min.x > max.x || min.y > max.y) {
        empty = 1;
    }
    return *this;
}

bool BBox2::Contains(const Vertex2& p) const {
    if (empty) {
        return false;
    }
    if (full) {
        return true;
    }
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
}
