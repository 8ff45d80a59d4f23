#pragma once
// The eight corners of a BBox carried through a Matrix4, for the cull test of a box.
#include "core/BBox.h"
#include "core/Matrix4.h"
#include "core/Vertex4.h"

class BoxCorners {
public:
    // Corners in the order (min.x, min.y, min.z), (max.x, min.y, min.z), (min.x, max.y, min.z),
    // (max.x, max.y, min.z), then the same four with max.z.
    Vertex4 corners[8];

    BoxCorners(const BBox& box, const Matrix4& transform);

    // 1 when every corner lies inside the clip volume, -1 when all lie outside one face,
    // 0 otherwise.
    int ClipTest() const;
};
