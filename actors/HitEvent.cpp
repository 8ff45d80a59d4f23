/*
 * Delivers a collision to both objects when the event comes due, the first object reacting before
 * the second. Objects are looked up by id, not kept as pointers across the calls, because a
 * reaction may destroy either one.
 */
#include "actors/HitEvent.h"

#include "actors/ActorContext.h"
#include "actors/ObjectRegistry.h"
#include "actors/WorldObject.h"

HitEvent::HitEvent(const ObjectRegistry& objects, const WorldObject& first,
                   const WorldObject& second, const Vertex3& contact)
    : objects_(&objects), firstId_(first.GetId()), secondId_(second.GetId()), contact_(contact) {}

void HitEvent::Execute() {
    ActorContext* game = ContextOf(*this);
    if (game == nullptr)
        return;
    const ObjectRegistry& objects = *objects_;
    WorldObject* first = objects.FindObject(firstId_);
    WorldObject* second = objects.FindObject(secondId_);
    // If either object is gone, neither is told, so no one-sided hit occurs.
    if (first == nullptr || second == nullptr)
        return;
    first->OnHitObject(*game, second, GetDueTime());
    // The first call may have removed either object; the second only reaches a live pair.
    first = objects.FindObject(firstId_);
    second = objects.FindObject(secondId_);
    if (first != nullptr && second != nullptr)
        second->OnHitObject(*game, first, GetDueTime());
}
