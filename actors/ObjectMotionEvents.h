#pragma once
// The events of world-object motion. Each remembers its object's id and finds the object in
// the game's registry when it runs; an object removed meanwhile is not found and the event does
// nothing.
#include <cstdint>

#include "core/Vertex3.h"
#include "stream/Event.h"
#include "world/CollisionHit.h"

class ActorContext;
class Location4D;
class WorldObject;

// Keeps one ObjectUpdateEvent pending per moving object: with L's next-update time E, a new
// update for L's owning object is posted at `time` (and E becomes `time`) when E is 0, now >= E
// or time < E. Then, in every case, the owner's Update(game, now) runs. Nothing without an
// owner.
void ScheduleObjectUpdate(ActorContext& game, Location4D& location, int32_t now, int32_t time);

// The physics step of one object (WorldObject::ApplyPhysics) at the due time.
class ObjectUpdateEvent : public Event {
public:
    explicit ObjectUpdateEvent(const WorldObject& object);
    void Execute() override;

    int32_t GetObjectId() const { return id_; }

private:
    int32_t id_;
};

// An object's predicted passage through a portal: carries it into the far room. The crossing
// was predicted for the point at `reference` from the object's position (its eye for the
// world objects' own prediction, the position itself for shots).
class PortalCrossingEvent : public Event {
public:
    PortalCrossingEvent(const WorldObject& object, int32_t roomId, int32_t portalId,
                        const Vertex3& crossing, const Vertex3& reference = Vertex3());
    void Execute() override;

    int32_t GetObjectId() const { return id_; }
    int32_t GetRoomId() const { return roomId_; }
    int32_t GetPortalId() const { return portalId_; }
    const Vertex3& GetCrossing() const { return crossing_; }
    const Vertex3& GetReference() const { return reference_; }

private:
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
    ArrivalCheckEvent(const CollisionHit& hit, const WorldObject& object);
    void Execute() override;
    // The same check at once, on an object at hand.
    static void Check(ActorContext& game, WorldObject& object, const CollisionHit& hit,
                      int32_t time);

    const CollisionHit& GetHit() const { return hit_; }
    int32_t GetObjectId() const { return id_; }

private:
    CollisionHit hit_;
    int32_t id_;
};
