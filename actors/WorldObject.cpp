/*
 * Supplies the default behaviour of an object in the world: event handlers that do nothing, hit
 * tests against an upright box, size and drawing taken from the description, and pooled memory.
 * Derived classes such as LaserBolt replace the handlers they need. The segment tests run from
 * HitSegmentTransformed through HitSegment and GetBoundingBox to BoxAt. Without a description the
 * object has zero size and draws nothing.
 */
#include "actors/WorldObject.h"

#include "actors/ObjDesc.h"
#include "actors/WorldObjectPool.h"
#include "core/BBox.h"
#include "core/GameObjInfo.h"
#include "core/Matrix.h"
#include "render/Renderer.h"

WorldObject::WorldObject(ObjDesc* desc, const Location4D& location, int32_t /*time*/,
                         int32_t targetId)
    : description_(desc), location_(location), targetId_(targetId) {}

// Locks the mutex of the object that owns the location; a location without an owner yields a lock
// that holds nothing. The caller must keep the result in a variable, as a discarded one unlocks at
// once. std::mutex is not recursive, so a thread that already holds this lock must not call it
// again.
std::unique_lock<std::mutex> HoldLocation(const Location4D& location) {
    const auto* owner = static_cast<const WorldObject*>(location.owner);
    return owner != nullptr ? std::unique_lock<std::mutex>(owner->SharedLock())
                            : std::unique_lock<std::mutex>();
}

void WorldObject::Print(std::ostream& /*out*/) const {}

void WorldObject::Write(std::ostream& /*out*/) const {}

void WorldObject::OnHitWorld(ActorContext& /*game*/, int32_t /*time*/,
                             const CollisionHit& /*hit*/) {}

void WorldObject::OnHitObject(ActorContext& /*game*/, WorldObject* /*other*/, int32_t /*time*/) {}

void WorldObject::TakeHit(ActorContext& /*game*/, int32_t /*damage*/, WorldObject* /*self*/,
                          int32_t /*time*/, int32_t /*inflictorId*/) {}

void WorldObject::OnAdd(ActorContext& /*game*/, int32_t /*time*/) {}

void WorldObject::OnNotify(ActorContext& /*game*/, int32_t /*time*/) {}

bool WorldObject::SweptBoxHitTransformed(int32_t /*time*/, const BBox& /*box*/,
                                         const Vertex3& /*move*/, float /*floorCosine*/,
                                         CollisionHit& /*hit*/, const Matrix& /*m*/) {
    // The default reports no hit and leaves the hit record untouched.
    return false;
}

bool WorldObject::SweptBoxHit(int32_t /*time*/, const BBox& /*box*/, const Vertex3& /*move*/,
                              float /*floorCosine*/, CollisionHit& /*hit*/) {
    return false;
}

bool WorldObject::SteerToGoal(ActorContext& /*game*/, int32_t /*time*/,
                              const CollisionHit* /*hit*/) {
    return false;
}

// Tests the segment in the space that m maps into, then maps the result back. If m shifts x by
// -10, a segment from x = 8 to 12 is tested from -2 to 2, and a hit at -1 is returned as 9. On a
// miss the outputs stay unchanged.
bool WorldObject::HitSegmentTransformed(int32_t time, const Vertex3& from, const Vertex3& to,
                                        const Matrix& m, Vertex3* point, Vertex3* normal) {
    // Local results let the caller pass null for either output while HitSegment still gets valid
    // pointers.
    Vertex3 localPoint;
    Vertex3 localNormal;
    if (!HitSegment(time, m.TransformPoint(from), m.TransformPoint(to), &localPoint, &localNormal))
        return false;
    // Inverted only after a hit, so a miss skips that cost.
    const Matrix back = m.Inverse();
    if (point != nullptr)
        *point = back.TransformPoint(localPoint);
    // A normal is a direction, so it is rotated but not shifted.
    if (normal != nullptr)
        *normal = back.RotateVector(localNormal);
    return true;
}

bool WorldObject::HitSegment(int32_t time, const Vertex3& from, const Vertex3& to, Vertex3* point,
                             Vertex3* normal) {
    // The box is taken at the one given time; movement of the object during the segment is not
    // considered.
    BBox box;
    GetBoundingBox(box, time);
    return box.ClipSegment(from, to, point, normal);
}

void WorldObject::GetBoundingBox(BBox& box, int32_t time) {
    box = BoxAt(location_.GetPositionAt(time));
}

// The point p is the centre of the base, not of the box: width 2 and height 5 at (10, 10, 0) span
// (9, 9, 0) to (11, 11, 5).
BBox WorldObject::BoxAt(const Vertex3& p) const {
    const float half = GetWidth() * 0.5f;
    return BBox(Vertex3(p.x - half, p.y - half, p.z),
                Vertex3(p.x + half, p.y + half, p.z + GetHeight()));
}

// No pointer to the new info is kept here, so releasing it falls to the caller.
GameObjInfo* WorldObject::MakeInfo(int32_t time) {
    return new GameObjInfo(time, GetWidth(), GetHeight(), location_, GetType(), targetId_);
}

// The four values describe one floor contact and are replaced together. The mesh is held by
// pointer, so it must outlive its use here.
void WorldObject::SetMotionContext(int32_t time, const Vertex3& normal, const TriMesh* mesh,
                                   int32_t triangle) {
    floorContactTime_ = time;
    floorNormal_ = normal;
    floorMesh_ = mesh;
    floorTriangle_ = triangle;
}

// --- Pool ----------------------------------------------------------------------------------

void* WorldObject::operator new(std::size_t size) {
    return WorldObjectPool::Alloc(size);
}

// The virtual destructor makes size that of the actual derived class, matching what operator new
// passed to the pool.
void WorldObject::operator delete(void* block, std::size_t size) {
    WorldObjectPool::Free(block, size);
}

// --- Description ---------------------------------------------------------------------------

float WorldObject::GetWidth() const {
    return description_ != nullptr ? description_->GetWidth() : 0.0f;
}

float WorldObject::GetHeight() const {
    return description_ != nullptr ? description_->GetHeight() : 0.0f;
}

Vertex3 WorldObject::GetEyeOffset() const {
    return description_ != nullptr ? description_->GetEyeOffset() : Vertex3();
}

// The matrix is taken at the renderer's frame time, so the object appears where its motion puts it
// at that moment.
void WorldObject::Draw(Renderer& renderer, int flags) {
    if (description_ != nullptr)
        description_->Draw(renderer, location_.GetMatrixAt(renderer.GetFrameTime()), flags);
}
