#pragma once
// The events of world-object motion. Each remembers its object and the object's id when it was
// made, and acts only while the object is still live under that id (WorldObject::IsLive).
#include <cstdint>

#include "core/Vertex3.h"
#include "stream/Event.h"
#include "world/CollisionHit.h"

class Game;
class Location4D;
class WorldObject;

// Keeps one ObjectUpdateEvent pending per moving object: with L's next-update time E, a new
// update for L's owning object is posted at `time` (and E becomes `time`) when E is 0, now >= E
// or time < E. Then, in every case, the owner's Update(game, now) runs. Nothing without an
// owner.
void ScheduleObjectUpdate(Game& game, Location4D& location, int32_t now, int32_t time);

// The physics step of one object (WorldObject::ApplyPhysics) at the due time.
class ObjectUpdateEvent : public Event {
public:
    explicit ObjectUpdateEvent(WorldObject* object);
    void Execute() override;

    WorldObject* GetObject() const { return object_; }
    int32_t GetObjectId() const { return id_; }

private:
    int32_t id_;
    WorldObject* object_;
};

// An object's predicted passage through a portal: carries it into the far room. The crossing
// was predicted for the point at `reference` from the object's position (its eye for the
// world objects' own prediction, the position itself for shots).
class PortalCrossingEvent : public Event {
public:
    PortalCrossingEvent(WorldObject* object, int32_t roomId, int32_t portalId,
                        const Vertex3& crossing, const Vertex3& reference = Vertex3());
    void Execute() override;

    WorldObject* GetObject() const { return object_; }
    int32_t GetObjectId() const { return id_; }
    int32_t GetRoomId() const { return roomId_; }
    int32_t GetPortalId() const { return portalId_; }
    const Vertex3& GetCrossing() const { return crossing_; }
    const Vertex3& GetReference() const { return reference_; }

private:
    WorldObject* object_;
    int32_t id_;
    int32_t roomId_;
    int32_t portalId_;
    Vertex3 crossing_;
    Vertex3 reference_;
};

// An object's predicted contact with room geometry: OnHitWorld when the object's position is
// still within one millisecond of travel of the hit's box position at the due time.
class ArrivalCheckEvent : public Event {
public:
    ArrivalCheckEvent(const CollisionHit& hit, WorldObject* object);
    void Execute() override;
    // The check at a given time (Execute uses the due time).
    void CheckAt(Game& game, int32_t time) { Check(game, object_, id_, hit_, time); }
    // The same check without an event.
    static void Check(Game& game, WorldObject* object, int32_t id, const CollisionHit& hit,
                      int32_t time);

    const CollisionHit& GetHit() const { return hit_; }
    WorldObject* GetObject() const { return object_; }
    int32_t GetObjectId() const { return id_; }

private:
    CollisionHit hit_;
    WorldObject* object_;
    int32_t id_;
};
