/*
 * Classifies a direction by its non-zero components and picks the box corners nearest and farthest
 * along it.
 */
#include "world/CollisionHit.h"

void ClassifySweep(const Vertex3& direction, const BBox& box, CollisionHit& rec, Vertex3& far) {
    int nonZero = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (direction[axis] != 0.0f) {
            ++nonZero;
        }
    }
    rec.classCode = nonZero == 1 ? 3 : (nonZero == 2 ? 2 : 1);
    if (nonZero != 0) {
        rec.normal = direction;
    }
    for (int axis = 0; axis < 3; ++axis) {
        const bool positive = direction[axis] > 0.0f;
        // Direction (1, 0, -2) has class 2 and near corner (min.x, max.y, max.z).
        rec.position[axis] = positive ? box.min[axis] : box.max[axis];
        far[axis] = positive ? box.max[axis] : box.min[axis];
    }
}
