#pragma once
// A bolt reaching an object: when both are still alive, each is told of the other.
#include <cstdint>

#include "core/Vertex3.h"
#include "stream/Event.h"

class WorldObject;

class HitEvent : public Event {
public:
    // Remembers both objects with their ids at the time of posting.
    HitEvent(WorldObject* first, WorldObject* second, const Vertex3& contact);

    // The first object's OnHitObject with the second, then the second's with the first, at
    // the due time; nothing when either was removed or replaced meanwhile.
    void Execute() override;

    WorldObject* GetFirst() const { return first_; }
    WorldObject* GetSecond() const { return second_; }
    const Vertex3& GetContact() const { return contact_; }

private:
    WorldObject* first_;
    WorldObject* second_;
    int32_t firstId_;
    int32_t secondId_;
    Vertex3 contact_;
};
