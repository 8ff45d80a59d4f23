// Contact response to room geometry: step up, slide along walls and creases, push out of the
// floor triangle.
#include <cmath>
#include <mutex>

#include "actors/ActorContext.h"
#include "actors/Character.h"
#include "actors/ContactBounds.h"
#include "world/CollisionHit.h"
#include "world/TriMesh.h"

namespace {

// A contact further than this from the character is left over from an earlier motion.
constexpr float kStaleContactDistance = 0.08f;
// Touching points less than this above the feet are steps to climb.
constexpr float kStepHeight = 2.0f;
// Clearance kept between the character and the surface it touches.
constexpr float kClearance = 0.001f;
// A floor contact younger than this (ms) still holds the character.
constexpr int32_t kFloorContactAge = 100;

// The box corner that lies furthest against the normal.
Vertex3 CornerAgainst(const BBox& box, const Vertex3& normal) {
    return {normal.x > 0.0f ? box.min.x : box.max.x, normal.y > 0.0f ? box.min.y : box.max.y,
            normal.z > 0.0f ? box.min.z : box.max.z};
}

Vertex3 DropTinyComponents(Vertex3 v) {
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(v[axis]) < kGeomEps)
            v[axis] = 0.0f;
    }
    return v;
}

}  // namespace

bool Character::PushOutOfTriangle(const TriMesh& mesh, int triangle, int32_t time, bool wallContact,
                                  Vertex3& normal) {
    if (triangle < 0 || triangle >= mesh.GetTriangleCount())
        return false;
    BBox box;
    GetBoundingBox(box, time);
    if (wallContact)
        box.min.z += kStepHeight;
    const Triangle& face = mesh.Triangles()[static_cast<size_t>(triangle)];
    const std::vector<Vertex3>& vertices = mesh.Vertices();
    const Vertex3& a = vertices[static_cast<size_t>(face.vertex[0])];
    const Vertex3& b = vertices[static_cast<size_t>(face.vertex[1])];
    const Vertex3& c = vertices[static_cast<size_t>(face.vertex[2])];
    if (!box.IntersectsTriangle(a, b, c))
        return false;
    const Vertex3 planeNormal = face.normal;
    const float depth = (CornerAgainst(box, planeNormal) - a).Dot(planeNormal);
    if (depth >= 0.0f)
        return false;
    Location4D& location = GetLocation();
    location.SetPosition(location.GetPosition() - planeNormal * depth, time);
    normal = planeNormal;
    return true;
}

void Character::OnHitWorld(ActorContext& game, int32_t time, const CollisionHit& hit) {
    if (time != contactTime_) {
        contactTime_ = time;
        contactsAtTime_ = 0;
    }
    Location4D& location = GetLocation();
    const Vertex3& contact = hit.position;
    const Vertex3& touching = hit.contact;
    if ((location.GetPositionAt(time) - contact).LengthSquared() >
        kStaleContactDistance * kStaleContactDistance)
        return;

    Vertex3 normal = hit.normal;
    const float rise = touching.z - contact.z;
    const bool step = rise > kGeomEps && rise < kStepHeight - kGeomEps;
    if (step)
        normal = Vertex3(0.0f, 0.0f, 1.0f);

    const float floorCos = FloorCosine(game);
    const TriMesh* mesh = dynamic_cast<const TriMesh*>(hit.drawable);
    // From here to the new motion every step changes the location.
    std::unique_lock<std::mutex> placing(SharedLock());
    location.Update(time);
    const Vertex3 floorNormal = GetFloorNormal();
    const bool onFloor = time - GetFloorContactTime() < kFloorContactAge;

    Vertex3 placed;
    if (step) {
        placed = Vertex3(contact.x, contact.y, touching.z + 2.0f * kClearance);
    } else if (!onFloor || normal.Dot(floorNormal) < -0.99999f ||
               location.velocity.LengthSquared() > kGeomEps) {
        placed = contact + normal * kClearance;
    } else {
        // Resting on a floor and touching again: keep clear of both surfaces.
        placed = contact + (normal + floorNormal).Normalize() * kClearance;
    }
    location.SetPosition(placed, time);

    if (mesh != nullptr)
        PushOutOfTriangle(*mesh, hit.triangle, time, normal.z <= floorCos, normal);

    Vertex3 velocity = location.velocity;
    Vertex3 acceleration = location.acceleration;
    const Vertex3 crease = normal.Cross(floorNormal);
    if (onFloor && normal.Dot(floorNormal) < 0.0f && crease.LengthSquared() > 0.0f) {
        // Caught between the floor and this surface: move along the crease only.
        if (normal.z > floorCos || floorNormal.z > floorCos) {
            velocity.z = 0.0f;
            acceleration.z = 0.0f;
        }
        const Vertex3 along = crease.Normalize();
        velocity = along * along.Dot(velocity);
        acceleration = along * along.Dot(acceleration);
    } else {
        // Slide: lose the part of the motion that runs into the surface. Two opposite
        // surfaces (no crease) slide along the one just touched.
        if (normal.z > floorCos)
            acceleration.z = 0.0f;
        velocity = velocity - normal * velocity.Dot(normal);
        acceleration = acceleration - normal * normal.Dot(acceleration);
    }
    location.velocity = DropTinyComponents(velocity);
    location.acceleration = acceleration;
    placing.unlock();

    SetMotionContext(time, normal, mesh, mesh != nullptr ? hit.triangle : 0);
    // Past the bound the next look waits for the character's next physics step.
    if (contactsAtTime_ < kPromptContactsPerMs) {
        ++contactsAtTime_;
        Update(game, time);
    }
}
