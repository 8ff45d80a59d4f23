#include "world/MeshFace.h"

bool MeshFace::SegmentCrosses2D(const Vertex3& p, const Vertex3& q) const {
    // The line through p and q must separate the corners.
    int firstSide = 0;
    bool separates = false;
    for (int corner = 0; corner < 3 && !separates; ++corner) {
        const int side = EdgeSide2D(p, q, Corner(corner));
        if (side == 0) {
            continue;
        }
        if (firstSide == 0) {
            firstSide = side;
        } else if (side != firstSide) {
            separates = true;
        }
    }
    if (!separates) {
        return false;
    }
    // No edge of the face may have both ends of the segment outside it.
    const auto& edges = InsideEdges();
    for (const auto& edge : edges) {
        const Vertex3& a = Corner(edge[0]);
        const Vertex3& b = Corner(edge[1]);
        if (EdgeSide2D(a, p, b) != -1 && EdgeSide2D(a, q, b) != -1) {
            return false;
        }
    }
    return true;
}

bool MeshFace::HeightAt(Vertex3& p) const {
    const Vertex3& n = Normal();
    if (n.z > -kGeomEps && n.z < kGeomEps) {
        return false;
    }
    const Vertex3& a = Corner(0);
    p.z = a.z - (n.x * (p.x - a.x) + n.y * (p.y - a.y)) / n.z;
    return true;
}
