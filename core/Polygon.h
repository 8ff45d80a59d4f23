#pragma once
// A convex polygon: its vertices in order around the outline, held inline (no allocation), so
// that clipping can run for every candidate of a collision query.
#include <initializer_list>

#include "core/Plane.h"
#include "core/Vertex3.h"

class Polygon {
public:
    // A clip produces at most this many vertices.
    static constexpr int kMaxVertices = 20;

    Polygon() = default;
    // Throws ZelError when more than kMaxVertices vertices are given.
    Polygon(std::initializer_list<Vertex3> vertices);
    Polygon(const Vertex3* vertices, int count);

    int Count() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    const Vertex3& Vertex(int index) const { return vertices_[CheckedIndex(index)]; }
    const Vertex3* begin() const { return vertices_; }
    const Vertex3* end() const { return vertices_ + count_; }
    // Appends a vertex; throws ZelError when the polygon is full.
    void AddVertex(const Vertex3& v);
    void Clear() { count_ = 0; }

    // Keeps the part in front of the plane (vertices on the plane count as kept). Returns 1 when
    // nothing was behind (unchanged), -1 when nothing was in front (the polygon becomes empty),
    // 0 when it was cut. A cut whose result would exceed kMaxVertices throws ZelError and
    // leaves the polygon unchanged.
    int Clip(const Plane& plane);

private:
    int CheckedIndex(int index) const;

    Vertex3 vertices_[kMaxVertices];
    int count_ = 0;
};
