#pragma once
// One triangle of a mesh as the floor, collision and nav code see it: the walkable test, the
// plan-view (x, y) inside and crossing tests and the height of its plane under a point.
#include "core/Vertex3.h"

class TriMesh;
class Triangle;

class MeshFace {
public:
    MeshFace(const TriMesh& mesh, int triangle);

    const TriMesh& Mesh() const { return *mesh_; }
    int Index() const { return index_; }
    const Triangle& Face() const;
    // The mesh's vertex index of corner 0, 1 or 2.
    int GetVertexIndex(int corner) const;
    const Vertex3& Corner(int corner) const;
    const Vertex3& Normal() const;

    // Normal z above the walkable threshold cos(FloorAngle) (NavParameters::floorCos).
    bool IsWalkable(float floorCosine) const;
    // Whether p lies over the face seen from above; points on an edge are inside.
    bool ContainsPoint2D(const Vertex3& p) const;
    // Whether the segment p-q crosses the face seen from above.
    bool SegmentCrosses2D(const Vertex3& p, const Vertex3& q) const;
    // Sets p.z to the height of the face's plane under p's x and y; false (p unchanged) for a
    // vertical face.
    bool HeightAt(Vertex3& p) const;

private:
    const TriMesh* mesh_;
    int index_;
};

// Side of p against the line from a to b in x and y: -1, 0 or 1 with a dead band of 0.0001;
// 0 when p equals a, a equals b or p equals b.
int EdgeSide2D(const Vertex3& a, const Vertex3& p, const Vertex3& b);
