#pragma once
// A bolt reaching an object: when both are still registered, each is told of the other.
#include <cstdint>

#include "core/Vertex3.h"
#include "stream/Event.h"

class ObjectRegistry;
class WorldObject;

class HitEvent : public Event {
public:
    // Remembers both objects by id, to be found in the registry when the event runs.
    HitEvent(const ObjectRegistry& objects, const WorldObject& first, const WorldObject& second,
             const Vertex3& contact);

    // The first object's OnHitObject with the second, then the second's with the first, at
    // the due time; nothing when either was removed meanwhile.
    void Execute() override;

    int32_t GetFirstId() const { return firstId_; }
    int32_t GetSecondId() const { return secondId_; }
    const Vertex3& GetContact() const { return contact_; }

private:
    const ObjectRegistry* objects_;
    int32_t firstId_;
    int32_t secondId_;
    Vertex3 contact_;
};
