/*
 * Runs draws and hit tests for a placed drawable by moving the query into its own coordinates and
 * the results back out with the rigid inverse.
 */
#include "world/Drawable.h"

#include "core/Matrix.h"
#include "core/Vertex3.h"
#include "render/Renderer.h"
#include "world/CollisionHit.h"

void Drawable::DrawTransformed(Renderer& renderer, const Matrix& m) {
    renderer.PushMatrix();
    // The matrix leads from world to own coordinates, while drawing needs the opposite direction.
    renderer.MultMatrix(m.RigidInverse());
    Draw(renderer);
    renderer.PopMatrix();
}

bool Drawable::SegmentHitTransformed(int time, const Vertex3& start, const Vertex3& end,
                                     const Matrix& m, Vertex3* point, const Drawable** hit,
                                     int* triangle) const {
    Vertex3 localPoint;
    // NearestSegmentHit needs a point to write to, so a local one stands in when the caller wants
    // none.
    Vertex3* out = point != nullptr ? point : &localPoint;
    if (!NearestSegmentHit(time, m.TransformPoint(start), m.TransformPoint(end), out, hit,
                           triangle)) {
        return false;
    }
    *out = m.RigidInverse().TransformPoint(*out);
    return true;
}

bool Drawable::SweptBoxHitTransformed(int time, const BBox& box, const Vertex3& move,
                                      float floorCosine, CollisionHit& hit, const Matrix& m) const {
    BBox local;
    // Adding both corners sorts minimum and maximum again, as a half turn about z swaps them in x
    // and y.
    local += m.TransformPoint(box.min);
    local += m.TransformPoint(box.max);
    CollisionHit found;
    found.distance = CollisionHit::kNoContact;
    SweptBoxHit(time, local, m.RotateVector(move), floorCosine, found);
    // A miss or a tie leaves the caller's earlier hit unchanged. The distance needs no conversion,
    // since rigid transforms keep lengths.
    if (!(hit.distance > found.distance)) {
        return false;
    }
    const Matrix back = m.RigidInverse();
    hit = found;
    hit.position = back.TransformPoint(found.position);
    hit.contact = back.TransformPoint(found.contact);
    hit.normal = back.RotateVector(found.normal);
    return true;
}
