/*
 * Keeps the remaining hits of a damageable object and derives its look and its solid shape from
 * them. Drawing, both collision tests and the box of an object with a model ask AnimationNumber
 * which animation applies, so what is hit matches what is shown. TakeHit lowers the hits; the blow
 * that uses them up restarts the animation clock, queues the removal unless a corpse stays, and
 * reports the kill to the AI.
 */
#include "actors/DestroyableObject.h"

#include "actors/ActorContext.h"
#include "actors/DestroyableDesc.h"
#include "actors/ObjectEvents.h"
#include "core/BBox.h"
#include "core/CAIGameMessages.h"
#include "core/GameObjInfo.h"
#include "core/GameTime.h"
#include "render/RenderHost.h"
#include "render/Renderer.h"

// desc is read at once for the starting hits, so it must not be null.
DestroyableObject::DestroyableObject(DestroyableDesc* desc, const Location4D& location,
                                     int32_t time, int32_t targetId)
    : WorldObject(desc, location, time, targetId), hitsLeft_(desc->GetHits()), animOrigin_(time) {}

DestroyableDesc& DestroyableObject::GetDestroyableDesc() const {
    return *static_cast<DestroyableDesc*>(description_);
}

int DestroyableObject::AnimationNumber(int32_t t) const {
    const DestroyableDesc& desc = GetDestroyableDesc();
    const int count = desc.GetAnimCount();
    if (!IsDestroyed()) {
        // The animations after last are kept for destruction: one, or two when a corpse stays.
        // With 5 animations, a corpse and 10 of 20 hits left, last is 3, damage is 0.5 and number
        // is 3 * 0.5 + 1.001 = 2.501, so animation 2 shows.
        const int last = desc.LeavesCorpse() ? count - 2 : count - 1;
        const float damage = 1.0f - hitsLeft_ / desc.GetHits();
        const float number = static_cast<float>(last) * damage + 0.001f + 1.0f;
        // A Hits value that gives no number (infinite, say) shows the first animation.
        return number >= 1.0f && number <= static_cast<float>(count) ? static_cast<int>(number) : 1;
    }
    if (desc.LeavesCorpse() && AnimationTime(t) <= desc.GetAnimLength(count - 1)) {
        return count - 1;  // still falling
    }
    return count;
}

void DestroyableObject::Draw(Renderer& renderer, int flags) {
    const RenderHost* host = renderer.GetHost();
    if (host != nullptr && host->IsViewpoint(*this)) {
        return;
    }
    const int32_t now = renderer.GetFrameTime();
    GetDestroyableDesc().DrawAnim(renderer, location_.GetMatrixAt(now), flags, AnimationNumber(now),
                                  animOrigin_);
}

void DestroyableObject::TakeHit(ActorContext& game, int32_t damage, WorldObject* /*self*/,
                                int32_t time, int32_t inflictorId) {
    // Later hits stop here, so the kill is reported and the removal posted only once.
    if (IsDestroyed()) {
        return;
    }
    // A new damage stage does not touch animOrigin_, so its animation joins at the running time.
    hitsLeft_ -= static_cast<float>(damage);
    if (!IsDestroyed()) {
        return;
    }
    animOrigin_ = time;
    const DestroyableDesc& desc = GetDestroyableDesc();
    if (!desc.LeavesCorpse()) {
        // Without a corpse AnimationNumber now returns the last animation, so the removal falls
        // due when that one has played through from time.
        auto removal = MakeEvent<RemoveObjectEvent>(GetId());
        removal->SetOwner(&game);
        game.GameTimeQueue().Post(gametime::Add(time, desc.GetAnimLength(desc.GetAnimCount())),
                                  std::move(removal));
    }
    game.SendToAI(std::make_unique<CAIKilledMsg>(static_cast<uint32_t>(time), id_, inflictorId));
}

bool DestroyableObject::SweptBoxHitTransformed(int32_t time, const BBox& box, const Vertex3& move,
                                               float floorCosine, CollisionHit& hit,
                                               const Matrix& m) {
    return GetDestroyableDesc().SweptBoxHitAnim(AnimationTime(time), AnimationNumber(time), box,
                                                move, floorCosine, hit, m);
}

bool DestroyableObject::HitSegmentTransformed(int32_t time, const Vertex3& from, const Vertex3& to,
                                              const Matrix& m, Vertex3* point, Vertex3* normal) {
    return GetDestroyableDesc().SegmentHitAnim(AnimationTime(time), AnimationNumber(time), from, to,
                                               m, point, normal);
}

void DestroyableObject::GetBoundingBox(BBox& box, int32_t time) {
    const DestroyableDesc& desc = GetDestroyableDesc();
    if (desc.GetRoomCount() == 0) {
        // Without a model there is no animation box: the plain upright box of the base.
        WorldObject::GetBoundingBox(box, time);
        return;
    }
    const BBox own = desc.GetAnimBox(AnimationNumber(time));
    const Matrix placement = location_.GetMatrixAt(time);
    // All eight corners, so that a turned object's box still holds it.
    box = BBox();
    // Bits 0, 1 and 2 of corner pick max over min for x, y and z: corner 5 is max x, min y, max z.
    for (int corner = 0; corner < 8; ++corner) {
        const Vertex3 p((corner & 1) != 0 ? own.max.x : own.min.x,
                        (corner & 2) != 0 ? own.max.y : own.min.y,
                        (corner & 4) != 0 ? own.max.z : own.min.z);
        box += placement.TransformPoint(p);
    }
}

GameObjInfo* DestroyableObject::MakeInfo(int32_t time) {
    BBox box;
    GetBoundingBox(box, time);
    Location4D snapshot = location_;
    Matrix placement = location_.GetMatrixAt(time);
    // The copy is moved to the centre of the box, while location_ itself stays as it is.
    placement.SetTranslation((box.min + box.max) * 0.5f);
    snapshot.SetMatrix(placement, time);
    return new DestroyableInfo(time, GetWidth(), GetHeight(), snapshot, kType, targetId_,
                               hitsLeft_);
}
