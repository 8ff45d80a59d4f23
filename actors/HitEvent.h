#pragma once
// A bolt reaching an object: when both are still registered, each is told of the other.
#include <cstdint>

#include "core/Vertex3.h"
#include "frame/Event.h"

class WorldObject;

class HitEvent : public Event {
public:
    // Remembers both objects by id.
    HitEvent(const WorldObject& first, const WorldObject& second, const Vertex3& contact);

    // The first object's OnHitObject with the second, then the second's with the first, at
    // the due time; nothing when either was removed meanwhile.
    void Execute() override;

    int32_t GetFirstId() const { return firstId_; }
    int32_t GetSecondId() const { return secondId_; }
    const Vertex3& GetContact() const { return contact_; }

private:
    int32_t firstId_;
    int32_t secondId_;
    Vertex3 contact_;
};
