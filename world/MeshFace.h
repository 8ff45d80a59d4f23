#pragma once
// One triangle of a mesh as the floor, collision and nav code see it: the walkable test, the
// plan-view (x, y) inside and crossing tests and the height of its plane under a point.
#include "core/Vertex3.h"
#include "world/TriMesh.h"
#include "world/Triangle.h"

class MeshFace {
public:
    MeshFace(const TriMesh& mesh, int triangle) : mesh_(&mesh), index_(triangle) {}

    const TriMesh& Mesh() const { return *mesh_; }
    int Index() const { return index_; }
    // Inline, as the other accessors below: the floor queries run them for every face.
    const Triangle& Face() const { return mesh_->Triangles()[static_cast<std::size_t>(index_)]; }
    // The mesh's vertex index of corner 0, 1 or 2.
    int GetVertexIndex(int corner) const { return Face().vertex[corner]; }
    const Vertex3& Corner(int corner) const {
        return mesh_->Vertices()[static_cast<std::size_t>(GetVertexIndex(corner))];
    }
    const Vertex3& Normal() const { return Face().normal; }

    // Normal z above the walkable threshold cos(FloorAngle) (NavParameters::floorCos).
    bool IsWalkable(float floorCosine) const { return Normal().z > floorCosine; }
    // The corner pairs (a, b) of the three edge tests of the inside test: p is inside when it
    // lies on no edge's outer side (EdgeSide2D(a, p, b) == 1); they depend on the facing.
    using EdgePairs = int[3][2];
    const EdgePairs& InsideEdges() const { return Normal().z >= 0.0f ? kUpEdges : kDownEdges; }
    // Whether p lies over the face seen from above; points on an edge are inside. Inline, with
    // EdgeSide2D: the floor-height queries run it for every face under a point.
    bool ContainsPoint2D(const Vertex3& p) const;
    // Whether the segment p-q crosses the face seen from above.
    bool SegmentCrosses2D(const Vertex3& p, const Vertex3& q) const;
    // Sets p.z to the height of the face's plane under p's x and y; false (p unchanged) for a
    // vertical face.
    bool HeightAt(Vertex3& p) const;

private:
    // The three edge tests of the inside test as (a, b) corner pairs, by the facing of the face.
    static constexpr EdgePairs kUpEdges = {{0, 2}, {1, 0}, {2, 1}};
    static constexpr EdgePairs kDownEdges = {{2, 0}, {0, 1}, {1, 2}};

    const TriMesh* mesh_;
    int index_;
};

// Side of p against the line from a to b in x and y: -1, 0 or 1 with a dead band of 0.0001;
// 0 when p equals a, a equals b or p equals b. Inline: the floor build runs it for every outline
// vertex against every face.
inline int EdgeSide2D(const Vertex3& a, const Vertex3& p, const Vertex3& b) {
    const auto same = [](const Vertex3& u, const Vertex3& v) { return u.x == v.x && u.y == v.y; };
    if (same(p, a) || same(a, b) || same(p, b)) {
        return 0;
    }
    const float s = (p.y - a.y) * (b.x - a.x) - (b.y - a.y) * (p.x - a.x);
    if (s < -0.0001f) {
        return -1;
    }
    if (s > 0.0001f) {
        return 1;
    }
    return 0;
}

inline bool MeshFace::ContainsPoint2D(const Vertex3& p) const {
    const Triangle& face = Face();
    const Vertex3* vertices = mesh_->Vertices().data();
    const auto& edges = InsideEdges();
    for (const auto& edge : edges) {
        if (EdgeSide2D(vertices[face.vertex[edge[0]]], p, vertices[face.vertex[edge[1]]]) == 1) {
            return false;
        }
    }
    return true;
}
