#pragma once
// Shots: world objects that fly in a straight line, predict their whole flight once per update,
// bounce off walls a limited number of times and hit the first object in their way.
#include <cstdint>

#include "actors/WorldObject.h"
#include "core/Matrix.h"

class LaserDesc;

// A moving shot with its damage, remaining bounces, birth time and the id of its shooter.
class Projectile : public WorldObject {
public:
    ~Projectile() override = default;

    int GetType() const override = 0;
    // Draws the description with the renderer's frame time shifted back by the birth time, so
    // that the description sees the shot's age.
    void Draw(Renderer& renderer, int flags) override;

    int32_t GetDamage() const { return damage_; }
    int32_t GetBouncesLeft() const { return bouncesLeft_; }
    int32_t GetBirthTime() const { return birthTime_; }
    int32_t GetOwnerId() const { return ownerId_; }

protected:
    Projectile(ObjDesc* desc, const Location4D& location, int32_t birthTime, int32_t ownerId,
               int32_t damage, int32_t bounces);

    int32_t damage_;
    int32_t bouncesLeft_;
    int32_t birthTime_;
    int32_t ownerId_;
};

// A laser bolt (type 39); impact shards are laser bolts with owner id 0.
class LaserBolt : public Projectile {
public:
    static constexpr int kType = 39;

    // Damage and bounce count come from the description; the target id is 0.
    LaserBolt(LaserDesc* desc, const Location4D& location, int32_t birthTime, int32_t ownerId);
    ~LaserBolt() override = default;

    int GetType() const override { return kType; }
    // Predicts the flight up to the description's lifetime: a portal crossing, and the nearest
    // of a wall, a door or an object, each posted as an event at its time.
    bool Update(ActorContext& game, int32_t now) override;
    // Bounces off the wall, or ends in an impact when no bounce is left.
    void OnHitWorld(ActorContext& game, int32_t time, const CollisionHit& hit) override;
    // Hands the damage to the other object (never the owner) and removes the bolt.
    void OnHitObject(ActorContext& game, WorldObject* other, int32_t time) override;
    // Scatters the shards of the description's impact at the point (none for "None", none for a
    // shard); a bolt leaves at most one impact.
    void SpawnImpact(ActorContext& game, const Vertex3& point, int32_t time);

    LaserDesc& GetLaserDesc() const;

    // A shard scattered by an impact; its own impact scatters nothing.
    bool IsShard() const { return shard_; }
    void MarkShard() { shard_ = true; }

    // The bolt's frame after a bounce: x = -unit(old x new velocity), y = -unit(new velocity),
    // z = x cross y; a bolt sent straight back keeps its old x axis.
    static Matrix FlightFrame(const Matrix& old, const Vertex3& oldVelocity,
                              const Vertex3& newVelocity);

private:
    // Ends at a wall with no bounce left: the impact, then the bolt stops and is removed.
    void End(ActorContext& game, int32_t time);
    void PostRemoval(ActorContext& game, int32_t time);

    bool impactSpawned_ = false;
    bool shard_ = false;
};
