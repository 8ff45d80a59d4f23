/*
 * Transforms a box's eight corners and combines their outcodes to place it against the clip
 * volume.
 */
#include "core/BoxCorners.h"

BoxCorners::BoxCorners(const BBox& box, const Matrix4& transform) {
    for (int i = 0; i < 8; ++i) {
        // Bits of i pick max over min: 5 is (max.x, min.y, max.z).
        const float x = (i & 1) ? box.max.x : box.min.x;
        const float y = (i & 2) ? box.max.y : box.min.y;
        const float z = (i & 4) ? box.max.z : box.min.z;
        corners[i] = transform * Vertex4(x, y, z, 1.0f);
    }
}

int BoxCorners::ClipTest() const {
    // Starts with every bit set so that AND keeps only shared ones.
    int all = ~0;
    int any = 0;
    for (const Vertex4& corner : corners) {
        const int code = corner.ClipOutcode();
        all &= code;
        any |= code;
    }
    if (any == 0)
        return 1;
    if (all != 0)
        return -1;
    return 0;
}
