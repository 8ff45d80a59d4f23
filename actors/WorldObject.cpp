#include "actors/WorldObject.h"

#include <cstring>

#include "actors/ObjDesc.h"
#include "actors/WorldObjectPool.h"
#include "core/BBox.h"
#include "core/GameObjInfo.h"
#include "core/Matrix.h"
#include "render/Renderer.h"

WorldObject::WorldObject(ObjDesc* desc, const Location4D& location, int32_t /*time*/,
                         int32_t targetId)
    : description_(desc), location_(location), targetId_(targetId) {}

void WorldObject::Print(std::ostream& /*out*/) const {}

void WorldObject::Write(std::ostream& /*out*/) const {}

void WorldObject::OnHitWorld(Game& /*game*/, int32_t /*time*/, const CollisionHit& /*hit*/) {}

void WorldObject::OnHitObject(Game& /*game*/, WorldObject* /*other*/, int32_t /*time*/) {}

void WorldObject::TakeHit(Game& /*game*/, int32_t /*damage*/, WorldObject* /*self*/,
                          int32_t /*time*/, int32_t /*inflictorId*/) {}

void WorldObject::OnAdd(Game& /*game*/, int32_t /*time*/) {}

void WorldObject::OnNotify(Game& /*game*/, int32_t /*time*/) {}

bool WorldObject::SweptBoxHitTransformed(int32_t /*time*/, const BBox& /*box*/,
                                         const Vertex3& /*move*/, CollisionHit& /*hit*/,
                                         const Matrix& /*m*/) {
    return false;
}

bool WorldObject::SweptBoxHit(int32_t /*time*/, const BBox& /*box*/, const Vertex3& /*move*/,
                              CollisionHit& /*hit*/) {
    return false;
}

bool WorldObject::SteerToGoal(Game& /*game*/, int32_t /*time*/, const CollisionHit* /*hit*/) {
    return false;
}

bool WorldObject::HitSegmentTransformed(int32_t time, const Vertex3& from, const Vertex3& to,
                                        const Matrix& m, Vertex3* point, Vertex3* normal) {
    Vertex3 localPoint;
    Vertex3 localNormal;
    if (!HitSegment(time, m.TransformPoint(from), m.TransformPoint(to), &localPoint, &localNormal))
        return false;
    const Matrix back = m.Inverse();
    if (point != nullptr)
        *point = back.TransformPoint(localPoint);
    if (normal != nullptr)
        *normal = back.RotateVector(localNormal);
    return true;
}

bool WorldObject::HitSegment(int32_t time, const Vertex3& from, const Vertex3& to, Vertex3* point,
                             Vertex3* normal) {
    BBox box;
    GetBoundingBox(box, time);
    return box.ClipSegment(from, to, point, normal);
}

void WorldObject::GetBoundingBox(BBox& box, int32_t time) {
    box = BoxAt(location_.GetPositionAt(time));
}

BBox WorldObject::BoxAt(const Vertex3& p) const {
    const float half = GetWidth() * 0.5f;
    return BBox(Vertex3(p.x - half, p.y - half, p.z),
                Vertex3(p.x + half, p.y + half, p.z + GetHeight()));
}

GameObjInfo* WorldObject::MakeInfo(int32_t time) {
    return new GameObjInfo(time, GetWidth(), GetHeight(), location_, GetType(), targetId_);
}

void WorldObject::SetMotionContext(int32_t time, const Vertex3& normal, const TriMesh* mesh,
                                   int32_t triangle) {
    floorContactTime_ = time;
    floorNormal_ = normal;
    floorMesh_ = mesh;
    floorTriangle_ = triangle;
}

// --- Liveness and pool ---------------------------------------------------------------------

// The liveness fields are read and written as raw bytes at their offsets in the block, never
// through a (possibly dead) object.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
std::size_t WorldObject::IdOffset() {
    return offsetof(WorldObject, id_);
}
std::size_t WorldObject::PoolWordOffset() {
    return offsetof(WorldObject, poolWord_);
}
#pragma GCC diagnostic pop

bool WorldObject::IsLive(const WorldObject* object, int32_t rememberedId) {
    if (object == nullptr)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(object);
    uint32_t word;
    int32_t id;
    std::memcpy(&word, bytes + PoolWordOffset(), sizeof word);
    std::memcpy(&id, bytes + IdOffset(), sizeof id);
    return word == kInUseWord && id == rememberedId;
}

void WorldObject::MarkFreed(void* block) {
    auto* bytes = static_cast<unsigned char*>(block);
    const int32_t freedId = kFreedId;
    const uint32_t freeWord = kFreeWord;
    std::memcpy(bytes + IdOffset(), &freedId, sizeof freedId);
    std::memcpy(bytes + PoolWordOffset(), &freeWord, sizeof freeWord);
}

void* WorldObject::operator new(std::size_t size) {
    return WorldObjectPool::Alloc(size);
}

void WorldObject::operator delete(WorldObject* object, std::destroying_delete_t, std::size_t size) {
    // The block keeps the virtual table of the object it held, so that stale pointers still
    // see a world object when they make the liveness test.
    void* table;
    std::memcpy(&table, static_cast<void*>(object), sizeof table);
    object->~WorldObject();
    void* block = object;
    std::memcpy(block, &table, sizeof table);
    MarkFreed(block);
    WorldObjectPool::Free(block, size);
}

void WorldObject::operator delete(void* block, std::size_t size) {
    if (block == nullptr)
        return;
    MarkFreed(block);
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

void WorldObject::Draw(Renderer& renderer, int flags) {
    if (description_ != nullptr)
        description_->Draw(renderer, location_.GetMatrixAt(renderer.GetFrameTime()), flags);
}
