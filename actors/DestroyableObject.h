#pragma once
// An object of the level's object file that takes a number of hits, shows its damage through
// its animations, tells the AI when destroyed and then disappears or stays as a corpse.
#include <cstdint>

#include "actors/WorldObject.h"

class DestroyableDesc;

class DestroyableObject : public WorldObject {
public:
    static constexpr int kType = 54;

    // Remaining hits = the description's Hits; the animation origin is the time.
    DestroyableObject(DestroyableDesc* desc, const Location4D& location, int32_t time,
                      int32_t targetId);
    ~DestroyableObject() override = default;

    int GetType() const override { return kType; }
    // Nothing for the player's object; else the description's animated draw.
    void Draw(Renderer& renderer, int flags) override;
    // Ignored once destroyed; at destruction the animation restarts, the removal is posted
    // (unless the description leaves a corpse) and the AI hears NPC_KILLED.
    void TakeHit(ActorContext& game, int32_t damage, WorldObject* self, int32_t time,
                 int32_t inflictorId) override;
    bool SweptBoxHitTransformed(int32_t time, const BBox& box, const Vertex3& move,
                                float floorCosine, CollisionHit& hit, const Matrix& m) override;
    bool HitSegmentTransformed(int32_t time, const Vertex3& from, const Vertex3& to,
                               const Matrix& m, Vertex3* point, Vertex3* normal) override;
    // The description's box of the current animation carried by the matrix at the time; the
    // base's upright box when the description has no model.
    void GetBoundingBox(BBox& box, int32_t time) override;
    GameObjInfo* MakeInfo(int32_t time) override;

    // The animation shown at time t: damage walks through 1..k, destroyed shows the last one
    // (after the dying one when a corpse stays).
    int AnimationNumber(int32_t t) const;
    // Time since the animation origin (creation, later destruction).
    int32_t AnimationTime(int32_t t) const { return t - animOrigin_; }
    float GetRemainingHits() const { return hitsLeft_; }
    bool IsDestroyed() const { return hitsLeft_ <= 0.0f; }
    int32_t GetAnimOrigin() const { return animOrigin_; }

    DestroyableDesc& GetDestroyableDesc() const;

private:
    float hitsLeft_;
    int32_t animOrigin_;
};
