/*
 * Stores the vertices inline and cuts them against a plane. Clip first sorts every vertex to a
 * side and settles the cases that need no cut. Otherwise it walks the outline into a separate
 * buffer and copies the result back only once it is known to fit.
 */
#include "core/Polygon.h"

#include <algorithm>

#include "core/ZelError.h"

Polygon::Polygon(std::initializer_list<Vertex3> vertices)
    : Polygon(vertices.begin(), static_cast<int>(vertices.size())) {}

Polygon::Polygon(const Vertex3* vertices, int count) {
    if (count < 0 || count > kMaxVertices) {
        throw ZelError("A polygon holds at most 20 vertices.");
    }
    std::copy(vertices, vertices + count, vertices_);
    count_ = count;
}

void Polygon::AddVertex(const Vertex3& v) {
    if (count_ == kMaxVertices) {
        throw ZelError("A polygon holds at most 20 vertices.");
    }
    vertices_[count_++] = v;
}

int Polygon::CheckedIndex(int index) const {
    if (index < 0 || index >= count_) {
        throw ZelError("Polygon vertex index out of range.");
    }
    return index;
}

int Polygon::Clip(const Plane& plane) {
    if (count_ == 0) {
        return 1;
    }
    int sides[kMaxVertices];
    int behind = 0;
    int inFront = 0;
    for (int i = 0; i < count_; ++i) {
        sides[i] = plane.Side(vertices_[i]);
        behind += sides[i] < 0;
        inFront += sides[i] > 0;
    }
    // Tested before the front count, so that a polygon lying wholly in the plane is kept.
    if (behind == 0) {
        return 1;
    }
    if (inFront == 0) {
        count_ = 0;
        return -1;
    }
    // Every vertex emits at most a crossing and itself.
    Vertex3 emitted[2 * kMaxVertices];
    int emittedCount = 0;
    int previous = count_ - 1;
    // Starting with the last vertex as the previous one makes the closing edge part of the walk.
    for (int i = 0; i < count_; previous = i++) {
        const Vertex3& v = vertices_[i];
        const int s = sides[i];
        const int r = sides[previous];
        // A vertex on the plane is emitted itself and makes no crossing with its neighbours. A
        // triangle with sides front, on, behind gives a crossing, its first vertex and its second:
        // three again.
        if (s < 0) {
            if (r > 0) {
                emitted[emittedCount++] = v.PlaneCrossing(plane, vertices_[previous]);
            }
        } else if (s > 0 && r < 0) {
            emitted[emittedCount++] = v.PlaneCrossing(plane, vertices_[previous]);
            emitted[emittedCount++] = v;
        } else {
            emitted[emittedCount++] = v;
        }
    }
    if (emittedCount > kMaxVertices) {
        throw ZelError("A clipped polygon would exceed 20 vertices.");
    }
    std::copy(emitted, emitted + emittedCount, vertices_);
    count_ = emittedCount;
    return 0;
}
